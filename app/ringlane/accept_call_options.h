#pragma once

#include "ringlane/peer/audio_constraints.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// How `TelnyxClient::acceptCall` answers: the defaults answer an ordinary invite without trickle ICE.
struct AcceptCallOptions {
    std::optional<QString> answeredDeviceToken;
    std::optional<AudioConstraints> audioConstraints;
    bool debug = false;
    bool isAttach = false;  // answer a re-attached call with "telnyx_rtc.attach"
    bool useTrickleIce = false;
};

}  // namespace zelmo::ringlane
