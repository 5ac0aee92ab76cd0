#pragma once

#include "ringlane/accept_call_options.h"
#include "ringlane/model/verto/receive/incoming_invite_params.h"
#include "ringlane/peer/audio_constraints.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmo::ringlane {

class Call;
class CallRequestHandler;
class ClientCalls;
class LatencyTracker;
class MediaPeer;

// Sets the client's calls up: places a new call, or answers an invite; each with its media peer,
// its call-setup milestones and its place with the call manager as the current call.
class CallSetup {
public:
    // What setting calls up needs of the telephony client.
    class Client {
    public:
        // A new call, the one worked on from now.
        virtual std::shared_ptr<Call> createCall() = 0;
        // The media peer of a call; none without a way to make one.
        virtual std::unique_ptr<MediaPeer> makePeer(bool debug, bool useTrickleIce, const std::optional<AudioConstraints>& audio) = 0;
        // An invite was answered: the push that announced it is used up.
        virtual void onInviteAnswered() = 0;

    protected:
        ~Client() = default;
    };

    CallSetup(ClientCalls& calls, LatencyTracker& latency, CallRequestHandler& requests, Client& client)
        : m_calls(calls), m_latency(latency), m_requests(requests), m_client(client) {}

    // The client state goes on the wire base64-encoded.
    std::shared_ptr<Call> place(const QString& sessionId, const QString& callerName, const QString& callerNumber,
                                const QString& destinationNumber, const QString& clientState,
                                const AudioConstraints& audioConstraints);
    std::shared_ptr<Call> answer(const IncomingInviteParams& invite, const QString& callerName, const QString& callerNumber,
                                 const QString& clientState, const AcceptCallOptions& options);

private:
    ClientCalls& m_calls;
    LatencyTracker& m_latency;
    CallRequestHandler& m_requests;
    Client& m_client;
};

}  // namespace zelmo::ringlane
