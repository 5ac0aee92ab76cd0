#pragma once

#include "ringlane/call_handler.h"
#include "ringlane/model/call_state.h"
#include "ringlane/model/verto/send/dialog_params.h"
#include "ringlane/peer/media_peer.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmo::ringlane {

class TelnyxClient;
class TxSocket;

// One call of the telephony client: who is on it, its media peer, its state and the in-call
// operations. The client makes every call, keeps it by id and drops it when it ends.
class Call : public std::enable_shared_from_this<Call> {
public:
    Call(TelnyxClient& client, TxSocket& socket, QString sessionId);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    CallHandler callHandler;
    std::optional<CallState> callState;
    std::optional<QString> callId;
    // Shared so that the end-of-call statistics can finish after the call is gone.
    std::shared_ptr<MediaPeer> peer;
    QString callerName;
    QString callerNumber;
    QString destinationNumber;
    QString clientState;
    std::optional<QString> callControlId;

    // Hangs up here: the call always ends locally; the bye goes out only while the gateway state
    // lets the server take it.
    void endCall();
    void onHoldUnholdPressed();
    void dtmf(const QString& digits);
    void onMuteUnmutePressed();
    void enableSpeakerPhone();
    // Stops the call's own ring audio. The desktop client plays none (the application plays its
    // tones itself), so there is nothing to stop.
    void stopAudio() {}
    // Hands a remote description to the peer without waiting for it to be applied.
    void onRemoteSessionReceived(const std::optional<QString>& sdp);
    // Answers through the client with the client state "State"; gives the call the client answered.
    std::shared_ptr<Call> acceptCall(const IncomingInviteParams& invite, const QString& callerName,
                                     const QString& callerNumber,
                                     const std::optional<QString>& answeredDeviceToken = std::nullopt,
                                     bool isAttach = false);

    // Set once the peer holds the far end's description; remote candidates wait for it.
    bool hasRemoteDescription() const { return m_hasRemoteDescription; }
    void markRemoteDescriptionSet() { m_hasRemoteDescription = true; }

    bool onHold() const { return m_onHold; }
    bool speakerPhoneEnabled() const { return m_speakerPhoneEnabled; }
    void setSpeakerPhoneEnabled(bool enabled) { m_speakerPhoneEnabled = enabled; }

private:
    DialogParams dialogParams() const;

    TelnyxClient& m_client;
    TxSocket& m_socket;
    QString m_sessionId;
    bool m_onHold = false;
    bool m_speakerPhoneEnabled = false;
    bool m_hasRemoteDescription = false;
};

}  // namespace zelmo::ringlane
