#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "telephony_sim/call_report_receiver.h"
#include "telephony_sim/call_script.h"
#include "telephony_sim/provider/provider_request_record.h"
#include "telephony_sim/registration_mode.h"
#include "telephony_sim/sim_call_record.h"
#include "telephony_sim/sim_media_peer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace zelmo::telsim {

// A scriptable stand-in for the provider's signalling server, speaking the Verto JSON-RPC dialect
// over WebSocket on the loopback interface. Tests drive it in-process through this class. Several
// clients may be connected; each call belongs to the client that placed or received it (and follows
// that client's session when it logs in again on a new connection), and the requests sent without a
// call (pings, raw frames) go to the most recently connected client.
//
// The same port serves "POST /call_report", where the client uploads its end-of-call reports (see
// CallReportReceiver): callReports() lists them, scriptCallReportStatuses() sets the next answers.
//
// Calls as the provider sees them. Every call gets fresh call-control, leg and session ids, which
// the invite (inbound), ringing and answer frames carry as "telnyx_call_control_id", "telnyx_leg_id"
// and "telnyx_session_id". With an event sink set, the call's events ("call.initiated",
// "call.ringing", "call.answered", "call.voicemail", "call.hangup" with a "hangup_cause") go to it,
// each awaited before the frame it goes with is sent. A client's bye reads as "originator_cancel"
// (an outgoing call not answered), "call_rejected" (an incoming call neither answered nor in
// voicemail) or "normal_clearing". Outgoing calls follow the script for their destination (the
// script lookup's, else setOutgoingCallScript's) on the clock.
//
// Recordings. startRecording() records a live leg from then until it ends; a leg sent to voicemail
// leaves a message of setVoicemailMessageLength() (5 s unless set) from the caller. When the
// recording ends (with the call) or the message is complete, the audio keeper keeps the audio (what
// the call's media peer heard, for a recording; the caller's tone, for a message) and names it, and "call.recording.saved" or "call.voicemail.saved" goes out with the call's ids,
// "recording_id", "recording_urls", "recording_started_at", "recording_ended_at" and "channels".
//
// Media. By default calls are answered at the signalling level only, with the script's canned SDP.
// After setMediaEnabled(true) each call whose invite carries an SDP gets a SimMediaPeer: the answer
// (and early media) carry the peer's own SDP with every candidate in it, sent once gathering is
// complete, and the client's trickled "telnyx_rtc.candidate"s (also those that overtook the invite)
// go to the peer. Inbound calls with media offer a full SDP and apply the client's
// "telnyx_rtc.answer"/"telnyx_rtc.attach" SDP to the peer. The peer sends a sine tone (440 Hz unless
// setToneFrequency says otherwise) and measures what it receives: callMedia(callId)->heardTone(),
// lastRmsDb(), receivedEnergy(), receivedWindows(). silence() and closeMedia() act on one call's
// media; a bye from either side closes it too.
class SignallingServer : public QObject {
    Q_OBJECT
public:
    struct Frame {
        QDateTime at;
        Json json;
    };

    // One provider event of a call; `delivered` is empty while the sink has not answered (or when
    // there is no sink).
    struct Event {
        QDateTime at;
        QString callId;
        QString eventType;
        Json payload;
        std::optional<bool> delivered;
    };

    // An incoming call from `from` to `to` (a DID), for the client logged in with `credentialId`,
    // else the most recently connected one. With `media` the invite carries a media peer's offer,
    // otherwise `sdp`.
    struct InboundCall {
        QString from;
        QString to;
        QString credentialId;
        bool media = false;
        QString sdp;
    };

    // The credential a login token was minted for, while it is valid.
    using TokenCheck = std::function<std::optional<QString>(const QString& token)>;
    using ScriptLookup = std::function<std::optional<CallScript>(const QString& destination)>;
    // Delivers one event; true when it was delivered.
    using EventSink = std::function<QCoro::Task<bool>(QString eventType, Json payload)>;
    // Keeps a recording's audio (`pcm`: mono 16-bit at ToneAudio::kRate, empty when nothing was
    // heard) and gives the event's "recording_id" and "recording_urls", or null when it could not.
    using AudioKeeper = std::function<Json(const SimCallRecord& call, qint64 durationMs, std::vector<std::int16_t> pcm)>;

    // Plain ws on loopback, or wss with the given server configuration.
    explicit SignallingServer(std::optional<QSslConfiguration> tls = std::nullopt, QObject* parent = nullptr);
    ~SignallingServer() override;

    bool listen(quint16 port = 0);
    // New connections are refused from now on; connected clients keep their sockets.
    void stopListening();
    quint16 port() const;

    // Scripting.
    void setClock(Clock& clock) { m_clock = &clock; }
    // Logs in with no credential (minted tokens come through the token check): for good, or until
    // `until` on the stand-in's clock, after which a login with it is refused as the provider refuses
    // a token that ran out. Accepting a token again replaces its limit.
    void acceptToken(const QString& token, std::optional<QDateTime> until = std::nullopt) { m_tokens.insert(token, until); }
    void setTokenCheck(TokenCheck check) { m_tokenCheck = std::move(check); }
    void setScriptLookup(ScriptLookup lookup) { m_scriptLookup = std::move(lookup); }
    void setEventSink(EventSink sink) { m_eventSink = std::move(sink); }
    void setAudioKeeper(AudioKeeper keeper) { m_audioKeeper = std::move(keeper); }
    void setVoicemailMessageLength(std::chrono::milliseconds length) { m_voicemailLength = length; }
    void setRegistrationMode(RegistrationMode mode, QString failState = QStringLiteral("FAILED"));
    // Handed out at registration; call reports are accepted under this id only.
    void setCallReportId(QString id);
    void setOutgoingCallScript(CallScript script) { m_callScript = std::move(script); }
    // On a second login of the same session, re-offer its live calls with "telnyx_rtc.attach".
    void setReattachOnLogin(bool reattach) { m_reattachOnLogin = reattach; }
    // Adds a top-level "voice_sdk_id" to the requests the stand-in sends.
    void setVoiceSdkId(QString id) { m_voiceSdkId = std::move(id); }
    // Off by default: calls get no media and answers carry the script's canned SDP.
    void setMediaEnabled(bool enabled) { m_mediaEnabled = enabled; }
    void setToneFrequency(double hz) { m_toneHz = hz; }
    // Where the provider API keeps its request log (TelephonyStandIn joins the two).
    void setProviderLog(const std::vector<ProviderRequestRecord>* log) { m_providerLog = log; }
    // The answers to the next well-formed call report uploads; 200 after them.
    void scriptCallReportStatuses(const std::vector<int>& statuses) { m_callReports.scriptStatuses(statuses); }

    // Actions towards the most recently connected client.
    void sendText(const QString& text);
    void send(const Json& frame);
    void sendRequest(const QString& method, Json params, Json id = nullptr);
    void sendPing(Json id);
    // Incoming calls; each gives the new call's id at once. With media, the invite goes out once the
    // peer's candidates are gathered (tens of milliseconds), unless the call is hung up first.
    QString placeInbound(InboundCall call);
    QString placeInboundCall(const QString& callerNumber, const QString& sdp);
    QString placeInboundCallWithMedia(const QString& callerNumber);
    // The far end hangs up (cause from the cause code); also closes the call's media.
    void hangUp(const QString& callId, int sipCode = 200, int causeCode = 16,
                const QString& reason = QStringLiteral("Normal Clearing"));
    // The provider's call control: false when no live leg has this call-control id.
    bool endLeg(const QString& callControlId);
    bool moveLegToVoicemail(const QString& callControlId);
    // False when no live leg has this call-control id; true (and no change) when it records already.
    bool startRecording(const QString& callControlId);
    // The call's tone off (silent packets keep flowing) or back on.
    void silence(const QString& callId, bool silent = true);
    // Stops the call's media without any signalling.
    void closeMedia(const QString& callId);
    void dropConnection();                 // the socket vanishes without a close frame
    void closeConnection(int code = 1000);  // a close frame with this code

    // Records.
    const std::vector<Frame>& received() const { return m_received; }
    std::vector<Json> receivedWithMethod(const QString& method) const;
    std::vector<Json> replies() const;  // frames without a method: the client's pongs and acks
    const std::map<QString, SimCallRecord>& calls() const { return m_calls; }
    const SimCallRecord* callWithControlId(const QString& callControlId) const;
    const std::vector<Event>& events() const { return m_events; }
    int connectionCount() const { return m_connectionCount; }
    int loginCount() const { return m_loginCount; }
    const QStringList& loginSessionIds() const { return m_loginSessionIds; }
    const QStringList& connectionQueries() const { return m_connectionQueries; }
    // The call's media peer, or null when the call has none. Closed peers stay readable.
    SimMediaPeer* callMedia(const QString& callId) const;
    const std::vector<CallReportRecord>& callReports() const { return m_callReports.records(); }
    // Every request the provider API received (hang-ups, recordings, …), oldest first; empty when
    // no API is joined.
    const std::vector<ProviderRequestRecord>& providerRequests() const;

signals:
    void frameReceived(const zelmo::Json& frame);

private:
    struct Session {
        QString credentialId;
        qint64 loggedInAs = 0;  // the order of its latest login; 0 before any
        QString sessid;         // the client's session id at its latest login
    };

    void onNewConnection();
    void onText(QWebSocket* socket, const QString& text);
    void handleLogin(QWebSocket* socket, const Json& frame);
    void handleGatewayState(QWebSocket* socket, const Json& frame);
    void handleInvite(QWebSocket* socket, const Json& frame);
    void handleCallFrame(const QString& method, const Json& frame);
    void handleClientBye(SimCallRecord& call, const Json& params);
    void sendRegistered(QWebSocket* socket, const Json& id);
    void reattachLiveCalls(QWebSocket* socket);
    void reply(QWebSocket* socket, const Json& id, Json result);
    void sendTo(QWebSocket* socket, const Json& frame);
    void sendRequestTo(QWebSocket* socket, const QString& method, Json params, Json id = nullptr);
    void sendForCall(const QString& callId, const QString& method, Json params);
    Json nextId() { return ++m_nextRequestId; }
    QWebSocket* clientFor(const QString& credentialId) const;
    SimCallRecord& addCall(SimCallRecord record, QWebSocket* socket, const QString& callControlId = {});
    bool isLive(const std::weak_ptr<bool>& alive, const QString& callId) const;
    void endCall(SimCallRecord& call, const QString& cause);
    Json eventPayload(const SimCallRecord& call, const QString& eventType) const;
    Json withCallIds(const SimCallRecord& call, Json params) const;
    QCoro::Task<bool> publish(QString callId, QString eventType, Json extra = Json::object());
    // The hang-up event, then the recording's when the call was recorded.
    QCoro::Task<> publishEnd(QString callId);
    QCoro::Task<> leaveVoicemail(QString callId);
    QCoro::Task<> publishSaved(QString callId, QString eventType, QDateTime from, QDateTime to,
                               std::vector<std::int16_t> pcm);
    QCoro::Task<> runOutgoing(QString callId, CallScript script, QString offer);
    QCoro::Task<> runIncoming(QString callId, bool media, QString sdp);
    QCoro::Task<> hangUpFromFarEnd(QString callId, int sipCode, int causeCode, QString reason);
    void sendAnswer(const QString& callId, const QString& sdp, const CallScript& script);
    SimMediaPeer& newMedia(const QString& callId);

    QHttpServer m_http;
    CallReportReceiver m_callReports{m_http};
    quint16 m_port = 0;
    Clock* m_clock = &Clock::system();
    std::map<QWebSocket*, Session> m_sessions;
    QWebSocket* m_client = nullptr;
    QHash<QString, std::optional<QDateTime>> m_tokens;
    TokenCheck m_tokenCheck;
    ScriptLookup m_scriptLookup;
    EventSink m_eventSink;
    AudioKeeper m_audioKeeper;
    std::chrono::milliseconds m_voicemailLength{5000};
    RegistrationMode m_mode = RegistrationMode::normal;
    QString m_failState = QStringLiteral("FAILED");
    QString m_callReportId = QStringLiteral("sim-call-report");
    CallScript m_callScript;
    bool m_reattachOnLogin = false;
    QString m_voiceSdkId;
    bool m_mediaEnabled = false;
    double m_toneHz = 440.0;
    qint64 m_nextRequestId = 0;

    std::vector<Frame> m_received;
    std::map<QString, SimCallRecord> m_calls;
    std::map<QString, QPointer<QWebSocket>> m_callClients;
    QHash<QString, QString> m_callSessions;  // call id → the client session id it belongs to
    std::map<QString, std::vector<Json>> m_earlyCandidates;
    std::map<QString, std::unique_ptr<SimMediaPeer>> m_media;
    std::vector<Event> m_events;
    const std::vector<ProviderRequestRecord>* m_providerLog = nullptr;
    int m_connectionCount = 0;
    int m_loginCount = 0;
    QStringList m_loginSessionIds;
    QStringList m_connectionQueries;
    // Lets suspended call scripts notice that the server is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::telsim
