#include "telephony_sim/signalling_server.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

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

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) == 0;
}

// A trickled candidate's params as the client sends them.
void applyCandidate(SimMediaPeer& media, const Json& params) {
    const auto index = params.find("sdpMLineIndex");
    media.addRemoteCandidate(index != params.end() && index->is_number_integer() ? index->get<int>() : 0,
                             text(params, "candidate"));
}

}  // namespace

SignallingServer::SignallingServer(std::optional<QSslConfiguration> tls, QObject* parent) : QObject(parent) {
    if (tls) {
        m_http.sslSetup(*tls);
    }
    // Qt takes an upgrade only on a path that has a route; anything else on it is refused. The client's
    // address has no path before its query, so its request names the empty path.
    for (const QString& path : {QStringLiteral("/"), QString()}) {
        m_http.route(path, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (!isWebSocketUpgrade(request)) {
                responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
            }
        });
    }
    m_callReports.setAcceptedReportId(m_callReportId);
    connect(&m_http, &QHttpServer::newWebSocketConnection, this, &SignallingServer::onNewConnection);
}

SignallingServer::~SignallingServer() = default;

bool SignallingServer::listen(quint16 port) {
    m_port = m_http.listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

void SignallingServer::stopListening() {
    for (QTcpServer* server : m_http.servers()) {
        server->close();
    }
}

quint16 SignallingServer::port() const {
    return m_port;
}

void SignallingServer::setCallReportId(QString id) {
    m_callReportId = std::move(id);
    m_callReports.setAcceptedReportId(m_callReportId);
}

void SignallingServer::setRegistrationMode(RegistrationMode mode, QString failState) {
    m_mode = mode;
    m_failState = std::move(failState);
}

void SignallingServer::onNewConnection() {
    while (m_http.hasPendingWebSocketConnections()) {
        QWebSocket* socket = m_http.nextPendingWebSocketConnection().release();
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
    const QString offer = text(frame.at("params"), "sdp");
    if (m_mediaEnabled && !offer.isEmpty() && (script.earlyMedia || script.answer)) {
        answerWithMedia(callId, offer);
        return;
    }
    if (script.earlyMedia) {
        sendRequest(QStringLiteral("telnyx_rtc.media"),
                    Json{{"callID", callId.toStdString()}, {"sdp", script.sdp.toStdString()}});
    }
    if (script.answer) {
        sendAnswer(callId, script.sdp);
    }
}

void SignallingServer::sendAnswer(const QString& callId, const QString& sdp) {
    Json params;
    params["callID"] = callId.toStdString();
    if (m_callScript.answerWithSdp) {
        params["sdp"] = sdp.toStdString();
    }
    params["telnyx_call_control_id"] = m_callScript.callControlId.toStdString();
    sendRequest(QStringLiteral("telnyx_rtc.answer"), std::move(params));
}

SimMediaPeer& SignallingServer::newMedia(const QString& callId) {
    auto& media = m_media[callId];
    if (media) {
        media->close();
    }
    media = std::make_unique<SimMediaPeer>(m_toneHz);
    return *media;
}

QCoro::Task<> SignallingServer::answerWithMedia(QString callId, QString offer) {
    SimMediaPeer& media = newMedia(callId);
    auto answering = media.answer(offer);
    for (const Json& candidate : m_calls[callId].candidates) {  // those that overtook the invite
        applyCandidate(media, candidate);
    }
    QString sdp;
    try {
        sdp = co_await std::move(answering);
    } catch (const std::exception&) {
        co_return;  // closed, or the engine refused the offer: the call stays unanswered
    }
    if (m_callScript.earlyMedia) {
        sendRequest(QStringLiteral("telnyx_rtc.media"), Json{{"callID", callId.toStdString()}, {"sdp", sdp.toStdString()}});
    }
    if (m_callScript.answer) {
        sendAnswer(callId, sdp);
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
    SimMediaPeer* media = callMedia(callId);
    if (method == QLatin1String("telnyx_rtc.candidate")) {
        call.candidates.push_back(params);
        if (media) {
            applyCandidate(*media, params);
        }
    } else if (method == QLatin1String("telnyx_rtc.endOfCandidates")) {
        ++call.endOfCandidates;
    } else if (method == QLatin1String("telnyx_rtc.modify")) {
        call.modifies.push_back(params);
    } else if (method == QLatin1String("telnyx_rtc.info")) {
        call.dtmf.push_back(text(params, "dtmf"));
    } else if (method == QLatin1String("telnyx_rtc.bye")) {
        call.clientBye = params;
        call.ended = true;
        if (media) {
            media->close();
        }
    } else if (method == QLatin1String("telnyx_rtc.answer") || method == QLatin1String("telnyx_rtc.attach")) {
        call.localSdp = text(params, "sdp");
        if (media && call.inbound && !call.localSdp.isEmpty()) {
            media->acceptAnswer(call.localSdp);
        }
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
    const QString callId = addInboundCall(callerNumber);
    sendInboundInvite(callId, callerNumber, sdp);
    return callId;
}

QString SignallingServer::placeInboundCallWithMedia(const QString& callerNumber) {
    const QString callId = addInboundCall(callerNumber);
    offerWithMedia(callId, callerNumber);
    return callId;
}

QCoro::Task<> SignallingServer::offerWithMedia(QString callId, QString callerNumber) {
    auto offering = newMedia(callId).offer();
    QString sdp;
    try {
        sdp = co_await std::move(offering);
    } catch (const std::exception&) {
        co_return;  // hung up or closed before the offer was ready
    }
    sendInboundInvite(callId, callerNumber, sdp);
}

QString SignallingServer::addInboundCall(const QString& callerNumber) {
    const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SimCallRecord record;
    record.callId = callId;
    record.inbound = true;
    record.callerIdNumber = callerNumber;
    m_calls[callId] = record;
    return callId;
}

void SignallingServer::sendInboundInvite(const QString& callId, const QString& callerNumber, const QString& sdp) {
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
}

void SignallingServer::hangUp(const QString& callId, int sipCode, int causeCode, const QString& reason) {
    if (auto it = m_calls.find(callId); it != m_calls.end()) {
        it->second.ended = true;
    }
    closeMedia(callId);
    Json params;
    params["callID"] = callId.toStdString();
    params["sip_call_id"] = callId.toStdString();
    params["sipCode"] = sipCode;
    params["causeCode"] = causeCode;
    params["sipReason"] = reason.toStdString();
    sendRequest(QStringLiteral("telnyx_rtc.bye"), std::move(params));
}

void SignallingServer::silence(const QString& callId, bool silent) {
    if (SimMediaPeer* media = callMedia(callId)) {
        media->setSilent(silent);
    }
}

void SignallingServer::closeMedia(const QString& callId) {
    if (SimMediaPeer* media = callMedia(callId)) {
        media->close();
    }
}

SimMediaPeer* SignallingServer::callMedia(const QString& callId) const {
    const auto it = m_media.find(callId);
    return it != m_media.end() ? it->second.get() : nullptr;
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
