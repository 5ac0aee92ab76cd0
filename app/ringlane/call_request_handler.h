#pragma once

#include "base/json.h"
#include "ringlane/model/verto/receive/received_message.h"
#include "ringlane/peer/pending_ice_candidate.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zelmo::ringlane {

class Call;
class TelnyxClient;

// The server's call requests to the client (invite, attach, early media, answer, bye, ringing,
// remote candidates) and the queue of remote candidates waiting for their call's media.
class CallRequestHandler {
public:
    explicit CallRequestHandler(TelnyxClient& client) : m_client(client) {}
    CallRequestHandler(const CallRequestHandler&) = delete;
    CallRequestHandler& operator=(const CallRequestHandler&) = delete;

    // `method` is one of the "telnyx_rtc." call requests; others are logged and ignored.
    void handle(const QString& method, const ReceivedMessage& message, const Json& frame);
    // Remote candidates wait until their call's remote description is set, then go to its peer.
    void applyQueuedCandidates(const Call& call);
    // Drops what waits for a call that has ended.
    void forgetCall(const QString& callId) { m_pendingIceCandidates.erase(callId); }

private:
    std::shared_ptr<Call> callOrReportMissing(const ReceivedMessage& message);
    void handleInvite(const ReceivedMessage& message);
    void handleAttach(const ReceivedMessage& message);
    void handleEarlyMedia(const ReceivedMessage& message);
    void handleAnswer(const ReceivedMessage& message);
    void handleBye(const ReceivedMessage& message, const Json& frame);
    void handleRinging(const ReceivedMessage& message);
    void handleRemoteCandidate(const Json& frame);

    TelnyxClient& m_client;
    std::map<QString, std::vector<PendingIceCandidate>> m_pendingIceCandidates;
    bool m_earlyMediaReceived = false;
};

}  // namespace zelmo::ringlane
