#pragma once

#include "base/json.h"
#include "telephony_sim/call_report_receiver.h"
#include "telephony_sim/call_script.h"
#include "telephony_sim/registration_mode.h"
#include "telephony_sim/sim_call_record.h"
#include "telephony_sim/sim_media_peer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHttpServer>
#include <QObject>
#include <QSslConfiguration>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace zelmo::telsim {

// A scriptable stand-in for the provider's signalling server, speaking the Verto JSON-RPC dialect
// over WebSocket on the loopback interface. Tests drive it in-process through this class; it talks
// to the most recently connected client.
//
// The same port serves "POST /call_report", where the client uploads its end-of-call reports (see
// CallReportReceiver): callReports() lists them, scriptCallReportStatuses() sets the next answers.
//
// Media. By default calls are answered at the signalling level only, with the script's canned SDP.
// After setMediaEnabled(true) each call whose invite carries an SDP gets a SimMediaPeer: the answer
// (and early media) carry the peer's own SDP with every candidate in it, sent once gathering is
// complete, and the client's trickled "telnyx_rtc.candidate"s (also those that overtook the invite)
// go to the peer. placeInboundCallWithMedia() offers a call with a full SDP and applies the client's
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

    // Plain ws on loopback, or wss with the given server configuration.
    explicit SignallingServer(std::optional<QSslConfiguration> tls = std::nullopt, QObject* parent = nullptr);
    ~SignallingServer() override;

    bool listen(quint16 port = 0);
    // New connections are refused from now on; the connected client keeps its socket.
    void stopListening();
    quint16 port() const;

    // Scripting.
    void acceptToken(const QString& token) { m_tokens.insert(token); }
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
    // The answers to the next well-formed call report uploads; 200 after them.
    void scriptCallReportStatuses(const std::vector<int>& statuses) { m_callReports.scriptStatuses(statuses); }

    // Actions towards the connected client.
    void sendText(const QString& text);
    void send(const Json& frame);
    void sendRequest(const QString& method, Json params, Json id = nullptr);
    void sendPing(Json id);
    QString placeInboundCall(const QString& callerNumber, const QString& sdp);
    // Gives the call id at once; the invite goes out with the media peer's full offer once its
    // candidates are gathered (tens of milliseconds), unless the call is hung up first.
    QString placeInboundCallWithMedia(const QString& callerNumber);
    // Also closes the call's media.
    void hangUp(const QString& callId, int sipCode = 200, int causeCode = 16,
                const QString& reason = QStringLiteral("Normal Clearing"));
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
    int connectionCount() const { return m_connectionCount; }
    int loginCount() const { return m_loginCount; }
    const QStringList& loginSessionIds() const { return m_loginSessionIds; }
    const QStringList& connectionQueries() const { return m_connectionQueries; }
    // The call's media peer, or null when the call has none. Closed peers stay readable.
    SimMediaPeer* callMedia(const QString& callId) const;
    const std::vector<CallReportRecord>& callReports() const { return m_callReports.records(); }

signals:
    void frameReceived(const zelmo::Json& frame);

private:
    void onNewConnection();
    void onText(QWebSocket* socket, const QString& text);
    void handleLogin(const Json& frame);
    void handleGatewayState(const Json& frame);
    void handleInvite(const Json& frame);
    void handleCallFrame(const QString& method, const Json& frame);
    void sendRegistered(const Json& id);
    void reattachLiveCalls();
    void reply(const Json& id, Json result);
    Json nextId() { return ++m_nextRequestId; }
    QString addInboundCall(const QString& callerNumber);
    void sendInboundInvite(const QString& callId, const QString& callerNumber, const QString& sdp);
    void sendAnswer(const QString& callId, const QString& sdp);
    SimMediaPeer& newMedia(const QString& callId);
    QCoro::Task<> answerWithMedia(QString callId, QString offer);
    QCoro::Task<> offerWithMedia(QString callId, QString callerNumber);

    QHttpServer m_http;
    CallReportReceiver m_callReports{m_http};
    quint16 m_port = 0;
    QWebSocket* m_client = nullptr;
    QSet<QString> m_tokens;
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
    std::map<QString, std::vector<Json>> m_earlyCandidates;
    std::map<QString, std::unique_ptr<SimMediaPeer>> m_media;
    int m_connectionCount = 0;
    int m_loginCount = 0;
    QStringList m_loginSessionIds;
    QStringList m_connectionQueries;
};

}  // namespace zelmo::telsim
