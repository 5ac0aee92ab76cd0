#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo::telsim {

// Everything the stand-in saw of one call, for assertions.
struct SimCallRecord {
    QString callId;
    bool inbound = false;
    std::optional<QString> clientCallId;  // from the decoded client state of an invite
    std::optional<QString> clientState;   // the invite's client state as sent (base64)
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

    // The provider's view of the call: its ids, the numbers in E.164, what became of it.
    QString callControlId;
    QString legId;
    QString sessionId;
    QString credentialId;  // of the client the call belongs to; empty when unknown
    QString from;
    QString to;
    bool answered = false;
    bool voicemail = false;
    QDateTime startTime;
    QDateTime answerTime;
    QDateTime endTime;
    QString hangupCause;  // set once the call has ended
    QDateTime recordingStart;  // when the provider started recording it; invalid when it never did
    QDateTime voicemailStart;  // when it went to voicemail

    // Reads the call id and the decoded client state out of an invite's dialog.
    static SimCallRecord fromInvite(const Json& params);
};

}  // namespace zelmo::telsim
