#include "telephony_sim/signalling_server.h"

#include <QHostAddress>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

namespace zelmo::telsim {
namespace {

QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString callIdOf(const Json& params) {
    if (params.contains("dialogParams") && params["dialogParams"].is_object()) {
        const Json& dialog = params["dialogParams"];
        const QString id = text(dialog, "callID");
        return id.isEmpty() ? text(dialog, "callId") : id;
    }
    return text(params, "callID");
}

}  // namespace

SignallingServer::SignallingServer(std::optional<QSslConfiguration> tls, QObject* parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("telephony-sim"),
                                    tls ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode, this)) {
    if (tls) {
        m_server->setSslConfiguration(*tls);
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &SignallingServer::onNewConnection);
}

SignallingServer::~SignallingServer() = default;

bool SignallingServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

void SignallingServer::stopListening() {
    m_server->close();
}

quint16 SignallingServer::port() const {
    return m_server->serverPort();
}

void SignallingServer::setRegistrationMode(RegistrationMode mode, QString failState) {
    m_mode = mode;
    m_failState = std::move(failState);
}

void SignallingServer::onNewConnection() {
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        ++m_connectionCount;
        m_connectionQueries << socket->requestUrl().query(QUrl::FullyEncoded);
        m_client = socket;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& message) { onText(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            if (m_client == socket) {
                m_client = nullptr;
            }
            socket->deleteLater();
        });
    }
}

void SignallingServer::onText(QWebSocket* socket, const QString& message) {
    if (socket != m_client) {
        return;
    }
    Json frame = Json::parse(message.toStdString(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) {
        return;
    }
    m_received.push_back(Frame{QDateTime::currentDateTimeUtc(), frame});
    emit frameReceived(frame);

    // Debug-report frames carry a "type" and never get a reply.
    if (frame.contains("type") || !frame.contains("method")) {
        return;
    }
    const QString method = text(frame, "method");
    if (method == QLatin1String("login")) {
        handleLogin(frame);
    } else if (method == QLatin1String("telnyx_rtc.gatewayState")) {
        handleGatewayState(frame);
    } else if (method == QLatin1String("telnyx_rtc.invite")) {
        handleInvite(frame);
    } else if (method.startsWith(QLatin1String("telnyx_rtc."))) {
        handleCallFrame(method, frame);
    }
}

void SignallingServer::reply(const Json& id, Json result) {
    Json frame;
    frame["jsonrpc"] = "2.0";
    frame["id"] = id;
    frame["result"] = std::move(result);
    send(frame);
}

void SignallingServer::handleLogin(const Json& frame) {
    ++m_loginCount;
    const Json& params = frame.value("params", Json::object());
    const QString sessid = text(params, "sessid");
    const bool repeatSession = m_loginSessionIds.contains(sessid);
    m_loginSessionIds << sessid;

    const bool wellFormed = params.contains("login") && params["login"].is_null() && params.contains("passwd") &&
                            params["passwd"].is_null();
    if (!wellFormed || !m_tokens.contains(text(params, "login_token"))) {
        Json error;
        error["jsonrpc"] = "2.0";
        error["id"] = frame["id"];
        error["error"] = Json{{"code", -32000}, {"message", "Authentication required"}};
        send(error);
        return;
    }

    if (m_mode == RegistrationMode::shortcut) {
        sendRegistered(frame["id"]);
    } else {
        Json result;
        result["message"] = "logged in";
        result["sessid"] = sessid.toStdString();
        reply(frame["id"], std::move(result));
        sendRequest(QStringLiteral("telnyx_rtc.clientReady"), Json::object());
    }
    if (repeatSession && m_reattachOnLogin && m_mode == RegistrationMode::shortcut) {
        reattachLiveCalls();
    }
}

void SignallingServer::sendRegistered(const Json& id) {
    Json state;
    state["state"] = "REGED";
    state["call_report_id"] = m_callReportId.toStdString();
    reply(id, Json{{"params", std::move(state)}});
}

void SignallingServer::handleGatewayState(const Json& frame) {
    switch (m_mode) {
    case RegistrationMode::silent:
        return;
    case RegistrationMode::failing:
        reply(frame["id"], Json{{"params", Json{{"state", m_failState.toStdString()}}}});
        return;
    case RegistrationMode::normal:
    case RegistrationMode::shortcut:
        break;
    }
    sendRegistered(frame["id"]);
    if (m_reattachOnLogin && m_loginCount > 1) {
        reattachLiveCalls();
    }
}

void SignallingServer::reattachLiveCalls() {
    for (const auto& [callId, call] : m_calls) {
        if (call.ended) {
            continue;
        }
        Json params;
        params["callID"] = callId.toStdString();
        params["sdp"] = m_callScript.sdp.toStdString();
        params["caller_id_number"] = call.callerIdNumber.toStdString();
        params["callee_id_name"] = call.destinationNumber.toStdString();
        sendRequest(QStringLiteral("telnyx_rtc.attach"), std::move(params));
    }
}

void SignallingServer::handleInvite(const Json& frame) {
    SimCallRecord record = SimCallRecord::fromInvite(frame.at("params"));
    const QString callId = record.callId;
    record.frames.push_back(frame);
    if (auto early = m_earlyCandidates.find(callId); early != m_earlyCandidates.end()) {
        record.candidates = std::move(early->second);
        m_earlyCandidates.erase(early);
    }
    m_calls[callId] = std::move(record);

    const CallScript& script = m_callScript;
    if (script.ringing) {
        sendRequest(QStringLiteral("telnyx_rtc.ringing"), Json{{"callID", callId.toStdString()}});
    }
    if (script.earlyMedia) {
        sendRequest(QStringLiteral("telnyx_rtc.media"),
                    Json{{"callID", callId.toStdString()}, {"sdp", script.sdp.toStdString()}});
    }
    if (script.answer) {
        Json params;
        params["callID"] = callId.toStdString();
        if (script.answerWithSdp) {
            params["sdp"] = script.sdp.toStdString();
        }
        params["telnyx_call_control_id"] = script.callControlId.toStdString();
        sendRequest(QStringLiteral("telnyx_rtc.answer"), std::move(params));
    }
}

void SignallingServer::handleCallFrame(const QString& method, const Json& frame) {
    const Json& params = frame.value("params", Json::object());
    const QString callId = callIdOf(params);
    if (method == QLatin1String("telnyx_rtc.candidate") && !m_calls.contains(callId)) {
        // Candidates may overtake the invite; keep them until it arrives.
        m_earlyCandidates[callId].push_back(params);
        return;
    }
    const auto it = m_calls.find(callId);
    if (it == m_calls.end()) {
        return;
    }
    SimCallRecord& call = it->second;
    call.frames.push_back(frame);
    if (method == QLatin1String("telnyx_rtc.candidate")) {
        call.candidates.push_back(params);
    } else if (method == QLatin1String("telnyx_rtc.endOfCandidates")) {
        ++call.endOfCandidates;
    } else if (method == QLatin1String("telnyx_rtc.modify")) {
        call.modifies.push_back(params);
    } else if (method == QLatin1String("telnyx_rtc.info")) {
        call.dtmf.push_back(text(params, "dtmf"));
    } else if (method == QLatin1String("telnyx_rtc.bye")) {
        call.clientBye = params;
        call.ended = true;
    } else if (method == QLatin1String("telnyx_rtc.answer") || method == QLatin1String("telnyx_rtc.attach")) {
        call.localSdp = text(params, "sdp");
    }
}

void SignallingServer::sendText(const QString& message) {
    if (m_client) {
        m_client->sendTextMessage(message);
    }
}

void SignallingServer::send(const Json& frame) {
    sendText(QString::fromStdString(frame.dump()));
}

void SignallingServer::sendRequest(const QString& method, Json params, Json id) {
    Json frame;
    frame["jsonrpc"] = "2.0";
    frame["id"] = id.is_null() ? nextId() : std::move(id);
    frame["method"] = method.toStdString();
    frame["params"] = std::move(params);
    if (!m_voiceSdkId.isEmpty()) {
        frame["voice_sdk_id"] = m_voiceSdkId.toStdString();
    }
    send(frame);
}

void SignallingServer::sendPing(Json id) {
    sendRequest(QStringLiteral("telnyx_rtc.ping"), Json::object(), std::move(id));
}

QString SignallingServer::placeInboundCall(const QString& callerNumber, const QString& sdp) {
    const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SimCallRecord record;
    record.callId = callId;
    record.inbound = true;
    record.callerIdNumber = callerNumber;
    m_calls[callId] = record;

    Json params;
    params["callID"] = callId.toStdString();
    params["sdp"] = sdp.toStdString();
    params["caller_id_name"] = callerNumber.toStdString();
    params["caller_id_number"] = callerNumber.toStdString();
    params["callee_id_name"] = "agent";
    params["callee_id_number"] = "agent";
    params["telnyx_session_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    params["telnyx_leg_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    params["telnyx_call_control_id"] = "call-control-inbound";
    params["display_direction"] = "inbound";
    sendRequest(QStringLiteral("telnyx_rtc.invite"), std::move(params));
    return callId;
}

void SignallingServer::hangUp(const QString& callId, int sipCode, int causeCode, const QString& reason) {
    if (auto it = m_calls.find(callId); it != m_calls.end()) {
        it->second.ended = true;
    }
    Json params;
    params["callID"] = callId.toStdString();
    params["sip_call_id"] = callId.toStdString();
    params["sipCode"] = sipCode;
    params["causeCode"] = causeCode;
    params["sipReason"] = reason.toStdString();
    sendRequest(QStringLiteral("telnyx_rtc.bye"), std::move(params));
}

void SignallingServer::dropConnection() {
    if (m_client) {
        m_client->abort();
    }
}

void SignallingServer::closeConnection(int code) {
    if (m_client) {
        m_client->close(static_cast<QWebSocketProtocol::CloseCode>(code));
    }
}

std::vector<Json> SignallingServer::receivedWithMethod(const QString& method) const {
    std::vector<Json> frames;
    for (const Frame& frame : m_received) {
        if (frame.json.value("method", Json()) == method.toStdString()) {
            frames.push_back(frame.json);
        }
    }
    return frames;
}

std::vector<Json> SignallingServer::replies() const {
    std::vector<Json> frames;
    for (const Frame& frame : m_received) {
        if (!frame.json.contains("method") && !frame.json.contains("type")) {
            frames.push_back(frame.json);
        }
    }
    return frames;
}

}  // namespace zelmo::telsim
