#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::telsim {

// Everything the stand-in saw of one call, for assertions.
struct SimCallRecord {
    QString callId;
    bool inbound = false;
    std::optional<QString> clientCallId;  // from the decoded client state of an invite
    QString destinationNumber;
    QString callerIdNumber;
    QString localSdp;  // the client's offer or answer
    std::vector<Json> candidates;
    int endOfCandidates = 0;
    std::vector<Json> modifies;
    std::vector<QString> dtmf;
    std::optional<Json> clientBye;
    bool ended = false;
    std::vector<Json> frames;

    // Reads the call id and the decoded client state out of an invite's dialog.
    static SimCallRecord fromInvite(const Json& params);
};

}  // namespace zelmo::telsim
