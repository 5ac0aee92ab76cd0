#pragma once

#include "base/json.h"
#include "telephony_sim/call_script.h"
#include "telephony_sim/registration_mode.h"
#include "telephony_sim/sim_call_record.h"

#include <QDateTime>
#include <QObject>
#include <QSslConfiguration>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace zelmo::telsim {

// A scriptable stand-in for the provider's signalling server, speaking the Verto JSON-RPC dialect
// over WebSocket on the loopback interface. Tests drive it in-process through this class; it talks
// to the most recently connected client.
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
    void setCallReportId(QString id) { m_callReportId = std::move(id); }
    void setOutgoingCallScript(CallScript script) { m_callScript = std::move(script); }
    // On a second login of the same session, re-offer its live calls with "telnyx_rtc.attach".
    void setReattachOnLogin(bool reattach) { m_reattachOnLogin = reattach; }
    // Adds a top-level "voice_sdk_id" to the requests the stand-in sends.
    void setVoiceSdkId(QString id) { m_voiceSdkId = std::move(id); }

    // Actions towards the connected client.
    void sendText(const QString& text);
    void send(const Json& frame);
    void sendRequest(const QString& method, Json params, Json id = nullptr);
    void sendPing(Json id);
    QString placeInboundCall(const QString& callerNumber, const QString& sdp);
    void hangUp(const QString& callId, int sipCode = 200, int causeCode = 16,
                const QString& reason = QStringLiteral("Normal Clearing"));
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

    QWebSocketServer* m_server;
    QWebSocket* m_client = nullptr;
    QSet<QString> m_tokens;
    RegistrationMode m_mode = RegistrationMode::normal;
    QString m_failState = QStringLiteral("FAILED");
    QString m_callReportId = QStringLiteral("sim-call-report");
    CallScript m_callScript;
    bool m_reattachOnLogin = false;
    QString m_voiceSdkId;
    qint64 m_nextRequestId = 0;

    std::vector<Frame> m_received;
    std::map<QString, SimCallRecord> m_calls;
    std::map<QString, std::vector<Json>> m_earlyCandidates;
    int m_connectionCount = 0;
    int m_loginCount = 0;
    QStringList m_loginSessionIds;
    QStringList m_connectionQueries;
};

}  // namespace zelmo::telsim
