#pragma once

#include "base/json.h"
#include "platform/rtc_session_description.h"
#include "ringlane/peer/rtc_stats_source.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo::ringlane {

// What the debug statistics stream reads of a peer connection besides its statistics.
class StatsPeerConnection : public RtcStatsSource {
public:
    // The configuration the connection was made with: {"iceServers": [{"urls": text or [text],
    // "username"?, "credential"?}, ...]}. Credentials never leave the reporter.
    virtual Json configuration() const = 0;
    // None when the connection has no such description; throws when it cannot be read.
    virtual QCoro::Task<std::optional<RtcSessionDescription>> localDescription() = 0;
    virtual QCoro::Task<std::optional<RtcSessionDescription>> remoteDescription() = 0;
};

}  // namespace zelmo::ringlane
