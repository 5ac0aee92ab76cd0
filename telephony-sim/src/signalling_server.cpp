/*
 * Plays the server side of a JSON-RPC call protocol over WebSocket, so that a client can log in,
 * place calls and receive them. onText() sorts incoming frames into login, gateway state, invite
 * and in-call handlers, which update the call records. Coroutines then run each call along its
 * script, publishing an event first and sending the matching frame to the client after it.
 * Records, clients, sessions and media sit in separate maps that share the call id as key. The
 * coroutines run on after their starter returns, so they take arguments by value and watch m_alive
 * for the server's end.
 */
#include "telephony_sim/signalling_server.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>

namespace zelmo::telsim {
namespace {

// A missing key, a value that is not a string (such as null) and a parent that is not an object
// all give an empty string, so callers test only for emptiness.
QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Accepts both spellings of the id inside dialogParams. The top-level callID counts only when
// there is no dialogParams object: one without an id gives an empty result even if a top-level id
// exists.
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
    // A missing or non-integer index counts as 0, the first media line.
    const auto index = params.find("sdpMLineIndex");
    media.addRemoteCandidate(index != params.end() && index->is_number_integer() ? index->get<int>() : 0,
                             text(params, "candidate"));
}

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Turns a cause code into the hangup_cause text of the events. Codes without a case, such as the
// 16 of a scripted hang-up, count as normal clearing.
QString hangupCauseOf(int causeCode) {
    switch (causeCode) {
    case 17: return QStringLiteral("user_busy");
    case 19: return QStringLiteral("no_answer");
    case 21: return QStringLiteral("call_rejected");
    case 487: return QStringLiteral("originator_cancel");
    default: return QStringLiteral("normal_clearing");
    }
}

std::string isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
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
            // A plain HTTP request is told to upgrade; a real upgrade gets no reply here, which
            // leaves the connection for Qt to turn into a WebSocket.
            if (!isWebSocketUpgrade(request)) {
                responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
            }
        });
    }
    m_callReports.setAcceptedReportId(m_callReportId);
    connect(&m_http, &QHttpServer::newWebSocketConnection, this, &SignallingServer::onNewConnection);
}

SignallingServer::~SignallingServer() {
    // The sockets are children, deleted after the members: their last signals must not reach us.
    for (const auto& [socket, session] : m_sessions) {
        // The handler for disconnected erases from m_sessions, which would already be destroyed by
        // then.
        socket->disconnect(this);
    }
}

// Binds to the local host only. Port 0 lets the system pick a free one, which port() then tells; a
// stored 0 means that listening failed.
bool SignallingServer::listen(quint16 port) {
    m_port = m_http.listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

// Closes only the listening sockets: new connections are refused while the open WebSockets go on.
void SignallingServer::stopListening() {
    for (QTcpServer* server : m_http.servers()) {
        server->close();
    }
}

quint16 SignallingServer::port() const {
    return m_port;
}

// The id is kept in two places that must agree: sendRegistered() hands it to the client, and
// m_callReports accepts reports under it. A client already registered knows the old id until it
// registers again.
void SignallingServer::setCallReportId(QString id) {
    m_callReportId = std::move(id);
    m_callReports.setAcceptedReportId(m_callReportId);
}

// The fail state is sent only in the failing mode, as the answer to a gateway state request.
void SignallingServer::setRegistrationMode(RegistrationMode mode, QString failState) {
    m_mode = mode;
    m_failState = std::move(failState);
}

void SignallingServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (m_http.hasPendingWebSocketConnections()) {
        // Ownership passes from the unique_ptr to this object as QObject parent; the handler for
        // disconnected below deletes the socket earlier if it closes first.
        QWebSocket* socket = m_http.nextPendingWebSocketConnection().release();
        socket->setParent(this);
        ++m_connectionCount;
        m_connectionQueries << socket->requestUrl().query(QUrl::FullyEncoded);
        // The empty session marks the socket as known but not logged in. sendTo() and onText()
        // ignore sockets without an entry, so it must exist before frames flow.
        m_sessions[socket] = Session{};
        m_client = socket;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& message) { onText(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_sessions.erase(socket);
            // Only the latest socket is ever m_client. When it goes, no older open socket takes
            // its place here, and frames without a client of their own are dropped until a new
            // connection comes.
            if (m_client == socket) {
                m_client = nullptr;
            }
            // The signal comes from the socket itself, so deleting it at once would destroy it
            // while it is still emitting.
            socket->deleteLater();
        });
    }
}

// Records a frame and passes it to its handler. Text that is not a JSON object is dropped without
// an answer or a record.
void SignallingServer::onText(QWebSocket* socket, const QString& message) {
    if (!m_sessions.contains(socket)) {
        return;
    }
    Json frame = Json::parse(message.toStdString(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) {
        return;
    }
    // Recorded before any sorting, so receivedWithMethod() and replies() also see the frames that
    // no handler takes.
    m_received.push_back(Frame{QDateTime::currentDateTimeUtc(), frame});
    emit frameReceived(frame);

    // Debug-report frames carry a "type" and never get a reply.
    if (frame.contains("type") || !frame.contains("method")) {
        // A frame without a method is the client's reply to one of our requests; it needs no
        // handling beyond the record.
        return;
    }
    const QString method = text(frame, "method");
    // The exact names are tested first, because the prefix test at the end would match
    // gatewayState and invite as well.
    if (method == QLatin1String("login")) {
        handleLogin(socket, frame);
    } else if (method == QLatin1String("telnyx_rtc.gatewayState")) {
        handleGatewayState(socket, frame);
    } else if (method == QLatin1String("telnyx_rtc.invite")) {
        handleInvite(socket, frame);
    } else if (method.startsWith(QLatin1String("telnyx_rtc."))) {
        handleCallFrame(method, frame);
    }
}

void SignallingServer::reply(QWebSocket* socket, const Json& id, Json result) {
    Json frame;
    frame["jsonrpc"] = "2.0";
    frame["id"] = id;
    frame["result"] = std::move(result);
    sendTo(socket, frame);
}

// Checks the token, ties the socket to its credential and session, moves the session's live calls
// over to it, and only then replies. With that order, frames sent after the reply already find the
// new socket.
void SignallingServer::handleLogin(QWebSocket* socket, const Json& frame) {
    // Refused logins count too, so loggedInAs can skip numbers, but a later login still has the
    // higher one.
    ++m_loginCount;
    const Json& params = frame.value("params", Json::object());
    const QString sessid = text(params, "sessid");
    // Must be read before this login's own id joins the list, or each login would look like a
    // repeat.
    const bool repeatSession = m_loginSessionIds.contains(sessid);
    m_loginSessionIds << sessid;

    // Login and password must both be present and null: only a token can log in. Otherwise the
    // token below stays empty.
    const bool wellFormed = params.is_object() && params.contains("login") && params["login"].is_null() &&
                            params.contains("passwd") && params["passwd"].is_null();
    const QString token = wellFormed ? text(params, "login_token") : QString();
    std::optional<QString> credential;
    // A token listed without an expiry is accepted at any time, one with an expiry only before it.
    // Others fall through to m_tokenCheck, if one is set. An empty credential means accepted but
    // tied to nobody, while nullopt means refused.
    if (const auto accepted = m_tokens.constFind(token);
        accepted != m_tokens.cend() && (!*accepted || m_clock->now() < **accepted)) {
        credential = QString();
    } else if (m_tokenCheck && !token.isEmpty()) {
        credential = m_tokenCheck(token);
    }
    if (!credential) {
        Json error;
        error["jsonrpc"] = "2.0";
        error["id"] = frame["id"];
        error["error"] = Json{{"code", -32000}, {"message", "Authentication required"}};
        sendTo(socket, error);
        return;
    }
    m_sessions[socket] = Session{*credential, m_loginCount, sessid};
    // A session that logs in again on a new connection (its old one lost, or silent behind a dead
    // link the server has not noticed) gets its live calls' frames from now on.
    for (auto& [callId, client] : m_callClients) {
        const auto call = m_calls.find(callId);
        // Logins without a session id take over nothing, since an empty id would match the calls
        // of any other client that sent none. Ended calls keep their old client.
        if (!sessid.isEmpty() && call != m_calls.end() && !call->second.ended && m_callSessions.value(callId) == sessid) {
            client = socket;
        }
    }

    // The shortcut mode registers the client in the login reply itself. The other modes only
    // confirm the login and send clientReady; registration then waits for the client's gateway
    // state request, where the silent and failing modes take effect.
    if (m_mode == RegistrationMode::shortcut) {
        sendRegistered(socket, frame["id"]);
    } else {
        Json result;
        result["message"] = "logged in";
        result["sessid"] = sessid.toStdString();
        reply(socket, frame["id"], std::move(result));
        sendRequestTo(socket, QStringLiteral("telnyx_rtc.clientReady"), Json::object());
    }
    // Attaching comes after the registered reply. Outside the shortcut mode the client is not
    // registered yet, so handleGatewayState() attaches the calls instead.
    if (repeatSession && m_reattachOnLogin && m_mode == RegistrationMode::shortcut) {
        reattachLiveCalls(socket);
    }
}

void SignallingServer::sendRegistered(QWebSocket* socket, const Json& id) {
    Json state;
    state["state"] = "REGED";
    state["call_report_id"] = m_callReportId.toStdString();
    reply(socket, id, Json{{"params", std::move(state)}});
}

// Silent leaves the request unanswered, so the client runs into its own timeout if it has one;
// failing answers with the configured state. Only the other two modes reach the registered reply
// below.
void SignallingServer::handleGatewayState(QWebSocket* socket, const Json& frame) {
    switch (m_mode) {
    case RegistrationMode::silent:
        return;
    case RegistrationMode::failing:
        reply(socket, frame["id"], Json{{"params", Json{{"state", m_failState.toStdString()}}}});
        return;
    case RegistrationMode::normal:
    case RegistrationMode::shortcut:
        break;
    }
    sendRegistered(socket, frame["id"]);
    // The count covers the whole server, not one session: after the very first login there is no
    // earlier connection whose calls could need attaching.
    if (m_reattachOnLogin && m_loginCount > 1) {
        reattachLiveCalls(socket);
    }
}

// Sends an attach for each call that has not ended and makes this socket its client, whichever
// session the call began under.
void SignallingServer::reattachLiveCalls(QWebSocket* socket) {
    for (const auto& [callId, call] : m_calls) {
        if (call.ended) {
            continue;
        }
        m_callClients[callId] = socket;
        Json params;
        params["callID"] = callId.toStdString();
        params["sdp"] = m_callScript.sdp.toStdString();
        params["caller_id_number"] = call.callerIdNumber.toStdString();
        params["callee_id_name"] = call.destinationNumber.toStdString();
        sendRequestTo(socket, QStringLiteral("telnyx_rtc.attach"), withCallIds(call, std::move(params)));
    }
}

// Picks the socket that logged in last with the credential: of two sockets with loggedInAs 2 and
// 5, the one with 5. An empty credential, or one nobody is logged in with, falls back to the
// latest connection.
QWebSocket* SignallingServer::clientFor(const QString& credentialId) const {
    QWebSocket* chosen = nullptr;
    qint64 latest = 0;
    for (const auto& [socket, session] : m_sessions) {
        if (!credentialId.isEmpty() && session.credentialId == credentialId && session.loggedInAs > latest) {
            chosen = socket;
            latest = session.loggedInAs;
        }
    }
    return chosen ? chosen : m_client;
}

// Completes a record with its ids, start time and owner and files it in the three maps. A scripted
// control id is used as it stands, so several calls may share it; an empty one becomes "v3:" and a
// fresh id.
SimCallRecord& SignallingServer::addCall(SimCallRecord record, QWebSocket* socket, const QString& callControlId) {
    record.callControlId = callControlId.isEmpty() ? QStringLiteral("v3:") + freshId() : callControlId;
    record.legId = freshId();
    record.sessionId = freshId();
    record.startTime = m_clock->now();
    const auto session = m_sessions.find(socket);
    record.credentialId = session != m_sessions.end() ? session->second.credentialId : QString();
    // Copied because the record is moved from below while its id is still needed as key.
    const QString callId = record.callId;
    m_callClients[callId] = socket;
    m_callSessions[callId] = session != m_sessions.end() ? session->second.sessid : QString();
    return m_calls[callId] = std::move(record);
}

// Tells a coroutine whether to go on after a wait. The expired test comes first, since without the
// server there is no m_calls to search.
bool SignallingServer::isLive(const std::weak_ptr<bool>& alive, const QString& callId) const {
    if (alive.expired()) {
        return false;
    }
    const auto call = m_calls.find(callId);
    return call != m_calls.end() && !call->second.ended;
}

// Only marks the record and closes the media; publishing is left to the caller, which must do it
// afterwards so that the payload shows the end. The record stays in m_calls for late frames and
// lookups.
void SignallingServer::endCall(SimCallRecord& call, const QString& cause) {
    call.ended = true;
    call.endTime = m_clock->now();
    call.hangupCause = cause;
    closeMedia(call.callId);
}

Json SignallingServer::withCallIds(const SimCallRecord& call, Json params) const {
    params["telnyx_call_control_id"] = call.callControlId.toStdString();
    params["telnyx_leg_id"] = call.legId.toStdString();
    params["telnyx_session_id"] = call.sessionId.toStdString();
    return params;
}

Json SignallingServer::eventPayload(const SimCallRecord& call, const QString& eventType) const {
    Json payload;
    payload["call_control_id"] = call.callControlId.toStdString();
    payload["call_leg_id"] = call.legId.toStdString();
    payload["call_session_id"] = call.sessionId.toStdString();
    payload["from"] = call.from.toStdString();
    payload["to"] = call.to.toStdString();
    payload["direction"] = call.inbound ? "incoming" : "outgoing";
    // The flags are not exclusive, so the order decides: a call that went to voicemail and then
    // ended has both set and reports "hangup".
    payload["state"] = call.ended ? "hangup" : call.voicemail ? "voicemail" : call.answered ? "answered" : "ringing";
    if (call.clientState) {
        payload["client_state"] = call.clientState->toStdString();
    }
    payload["start_time"] = isoTime(call.startTime);
    if (call.ended) {
        payload["end_time"] = isoTime(call.endTime);
    }
    // The cause belongs to this event alone; a call.recording.saved published after the end has
    // end_time but no hangup_cause.
    if (eventType == QLatin1String("call.hangup")) {
        payload["hangup_cause"] = call.hangupCause.toStdString();
    }
    return payload;
}

// Records an event and hands it to the sink. The result is false for an unknown call, which
// records nothing, for a missing sink, and when the sink reports a failure.
QCoro::Task<bool> SignallingServer::publish(QString callId, QString eventType, Json extra) {
    const auto call = m_calls.find(callId);
    if (call == m_calls.end()) {
        co_return false;
    }
    Json payload = eventPayload(call->second, eventType);
    // Extra fields win over standard ones of the same name.
    payload.update(extra);
    // Recorded before delivery: delivered stays nullopt while the sink works, or for good when
    // there is none.
    m_events.push_back(Event{m_clock->now(), callId, eventType, payload, std::nullopt});
    if (!m_eventSink) {
        co_return false;
    }
    // An index stays right if m_events grows while the sink is working, which a reference might
    // not.
    const std::size_t index = m_events.size() - 1;
    const std::weak_ptr<bool> alive = m_alive;
    const bool delivered = co_await m_eventSink(std::move(eventType), std::move(payload));
    if (!alive.expired()) {
        m_events[index].delivered = delivered;
    }
    co_return delivered;
}

// Publishes the hang-up and then, if the call was being recorded, the saved recording. A valid
// recordingStart is the mark of a recorded call. endCall() must have run before, as the end time
// and cause come from the record.
QCoro::Task<> SignallingServer::publishEnd(QString callId) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await publish(callId, QStringLiteral("call.hangup"));
    const auto call = m_calls.find(callId);
    if (alive.expired() || call == m_calls.end() || !call->second.recordingStart.isValid()) {
        co_return;
    }
    std::vector<std::int16_t> heard;
    // endCall() has closed the peer but left it in m_media, so its samples can still be read. A
    // call without media is saved with no samples.
    if (const SimMediaPeer* media = callMedia(callId)) {
        heard = media->recordedPcm();
    }
    QCoro::Task<> saving = publishSaved(callId, QStringLiteral("call.recording.saved"), call->second.recordingStart,
                                        call->second.endTime, std::move(heard));
    co_await std::move(saving);
}

// Waits out the voicemail's length on the clock, then saves a tone of that length as the message.
// A hang-up during the wait does not stop the saving.
QCoro::Task<> SignallingServer::leaveVoicemail(QString callId) {
    const std::weak_ptr<bool> alive = m_alive;
    const QDateTime from = m_clock->now();
    co_await m_clock->sleep(m_voicemailLength);
    if (!alive.expired()) {
        QCoro::Task<> saving = publishSaved(callId, QStringLiteral("call.voicemail.saved"), from, m_clock->now(),
                                            ToneAudio::sine(m_toneHz, m_voicemailLength));
        co_await std::move(saving);
    }
}

// Lets m_audioKeeper store the samples and publishes the fields it returns together with the
// times. Without a keeper, or when it returns something other than an object, no event goes out.
QCoro::Task<> SignallingServer::publishSaved(QString callId, QString eventType, QDateTime from, QDateTime to,
                                             std::vector<std::int16_t> pcm) {
    const auto call = m_calls.find(callId);
    if (!m_audioKeeper || call == m_calls.end()) {
        co_return;
    }
    // The duration is at least 1 ms: a start and end at the same instant give 0, which is raised
    // to 1.
    Json extra = m_audioKeeper(call->second, std::max<qint64>(1, from.msecsTo(to)), std::move(pcm));
    if (!extra.is_object()) {
        co_return;
    }
    extra["recording_started_at"] = isoTime(from);
    extra["recording_ended_at"] = isoTime(to);
    extra["channels"] = "single";
    QCoro::Task<bool> publishing = publish(std::move(callId), std::move(eventType), std::move(extra));
    co_await std::move(publishing);
}

// Turns a client's invite into a call record and starts its script. The record must be filed
// before runOutgoing() starts, because that looks the call up by id.
void SignallingServer::handleInvite(QWebSocket* socket, const Json& frame) {
    SimCallRecord record;
    try {
        record = SimCallRecord::fromInvite(frame.at("params"));
    } catch (const Json::exception&) {
        return;  // malformed: nothing to call
    }
    const QString callId = record.callId;
    if (callId.isEmpty() || m_calls.contains(callId)) {
        return;  // a repeated invite changes nothing
    }
    record.frames.push_back(frame);
    // Candidates that came first were kept by handleCallFrame(); they move into the record so that
    // runOutgoing() can feed them to the media.
    if (auto early = m_earlyCandidates.find(callId); early != m_earlyCandidates.end()) {
        record.candidates = std::move(early->second);
        m_earlyCandidates.erase(early);
    }
    record.from = record.callerIdNumber;
    record.to = record.destinationNumber;
    // A script for the dialled number comes first, then the default one.
    std::optional<CallScript> script = m_scriptLookup ? m_scriptLookup(record.destinationNumber) : std::nullopt;
    if (!script) {
        script = m_callScript;
    }
    addCall(std::move(record), socket, script->callControlId);
    // Not awaited: the task runs at once up to its first real wait and goes on by itself. It gets
    // its own copy of the script, so changing the default later does not alter this call.
    runOutgoing(callId, *script, text(frame.at("params"), "sdp"));
}

// Takes an outgoing call through initiated, ringing, early media, the outcome delay, and then
// refusal or answer. The client may hang up or the server may go away during a wait, so the call
// is checked again before the next step.
QCoro::Task<> SignallingServer::runOutgoing(QString callId, CallScript script, QString offer) {
    const std::weak_ptr<bool> alive = m_alive;
    // The media answer is prepared while the events go out.
    std::optional<QCoro::Task<QString>> answering;
    // A refusal beats the answer flag: a busy script with answer set still counts as not
    // answering, and gets media only if it wants early media.
    const bool answers = script.answer && script.refusal == CallScript::Refusal::none;
    if (m_mediaEnabled && !offer.isEmpty() && (script.earlyMedia || answers)) {
        SimMediaPeer& media = newMedia(callId);
        answering.emplace(media.answer(offer));
        for (const Json& candidate : m_calls[callId].candidates) {  // those that overtook the invite
            applyCandidate(media, candidate);
        }
    }
    co_await publish(callId, QStringLiteral("call.initiated"));
    if (!isLive(alive, callId)) {
        co_return;
    }
    if (script.ringing) {
        co_await publish(callId, QStringLiteral("call.ringing"));
        if (!isLive(alive, callId)) {
            co_return;
        }
        sendForCall(callId, QStringLiteral("telnyx_rtc.ringing"),
                    withCallIds(m_calls[callId], Json{{"callID", callId.toStdString()}}));
    }
    // The script's own text is used unless real media supplies an answer.
    QString sdp = script.sdp;
    if (answering) {
        try {
            sdp = co_await std::move(*answering);
        } catch (const std::exception&) {
            co_return;  // closed, or the engine refused the offer: the call stays unanswered
        }
        if (!isLive(alive, callId)) {
            co_return;
        }
    }
    if (script.earlyMedia) {
        sendForCall(callId, QStringLiteral("telnyx_rtc.media"), Json{{"callID", callId.toStdString()}, {"sdp", sdp.toStdString()}});
    }
    // The delay comes before a refusal as well as before an answer.
    if (script.outcomeAfter.count() > 0) {
        co_await m_clock->sleep(script.outcomeAfter);
        if (!isLive(alive, callId)) {
            co_return;
        }
    }
    switch (script.refusal) {
    // The client gets both codes, but the event's cause follows the second alone: 17 becomes
    // "user_busy", and 21 below "call_rejected".
    case CallScript::Refusal::busy:
        co_await hangUpFromFarEnd(callId, 486, 17, QStringLiteral("User Busy"));
        co_return;
    case CallScript::Refusal::reject:
        co_await hangUpFromFarEnd(callId, 603, 21, QStringLiteral("Call Rejected"));
        co_return;
    case CallScript::Refusal::none:
        break;
    }
    if (!script.answer) {
        co_return;  // rings until someone hangs up
    }
    SimCallRecord& call = m_calls[callId];
    // Set before publishing, so that the event's state reads "answered" and a client bye during
    // delivery counts as normal clearing, not as a cancelled call.
    call.answered = true;
    call.answerTime = m_clock->now();
    co_await publish(callId, QStringLiteral("call.answered"));
    // A call that ended while the event was being delivered gets no answer frame.
    if (!isLive(alive, callId)) {
        co_return;
    }
    sendAnswer(callId, sdp, script);
    if (script.hangUpAfter) {
        co_await m_clock->sleep(*script.hangUpAfter);
        if (isLive(alive, callId)) {
            co_await hangUpFromFarEnd(callId, 200, 16, QStringLiteral("Normal Clearing"));
        }
    }
}

void SignallingServer::sendAnswer(const QString& callId, const QString& sdp, const CallScript& script) {
    Json params;
    params["callID"] = callId.toStdString();
    if (script.answerWithSdp) {
        params["sdp"] = sdp.toStdString();
    }
    sendForCall(callId, QStringLiteral("telnyx_rtc.answer"), withCallIds(m_calls[callId], std::move(params)));
}

// Gives the call a fresh peer, closing one it already had. The map owns the peer, so the reference
// holds until the next newMedia() for the same call.
SimMediaPeer& SignallingServer::newMedia(const QString& callId) {
    auto& media = m_media[callId];
    if (media) {
        media->close();
    }
    media = std::make_unique<SimMediaPeer>(m_toneHz);
    return *media;
}

// Files an in-call frame in the call's record and acts on it. Frames for an unknown call are
// dropped, except candidates; those for an ended call are still recorded.
void SignallingServer::handleCallFrame(const QString& method, const Json& frame) {
    const Json& params = frame.value("params", Json::object());
    if (!params.is_object()) {
        return;
    }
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
        // Kept even without media, so the record shows what the client sent.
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
        handleClientBye(call, params);
    } else if (method == QLatin1String("telnyx_rtc.answer") || method == QLatin1String("telnyx_rtc.attach")) {
        call.localSdp = text(params, "sdp");
        // Only for an inbound call did this side make the offer, so only there is the client's sdp
        // an answer to apply.
        if (media && call.inbound && !call.localSdp.isEmpty()) {
            media->acceptAnswer(call.localSdp);
        }
        // The first answer counts. A repeated one, or an attach after a reconnect, only updates
        // localSdp and publishes nothing.
        if (call.inbound && !call.answered && !call.ended && !call.voicemail) {
            call.answered = true;
            call.answerTime = m_clock->now();
            publish(callId, QStringLiteral("call.answered"));
        }
    }
}

// Ends a call at the client's wish. A bye for a call that has already ended, such as one crossing
// our own, is stored but neither changes the cause nor publishes a second hang-up.
void SignallingServer::handleClientBye(SimCallRecord& call, const Json& params) {
    call.clientBye = params;
    if (call.ended) {
        return;
    }
    QString cause = QStringLiteral("normal_clearing");
    // Before an answer the direction decides: the client turns down an inbound call but cancels
    // its own outgoing one. A call in voicemail counts as taken and clears normally.
    if (!call.answered && !call.voicemail) {
        cause = call.inbound ? QStringLiteral("call_rejected") : QStringLiteral("originator_cancel");
    }
    endCall(call, cause);
    publishEnd(call.callId);
}

// Drops the frame when the socket is null or its session has gone. The lookup compares the pointer
// only and does not touch the socket.
void SignallingServer::sendTo(QWebSocket* socket, const Json& frame) {
    if (socket && m_sessions.contains(socket)) {
        socket->sendTextMessage(QString::fromStdString(frame.dump()));
    }
}

// Sends the text as it stands, so a test can send something that is not valid JSON.
void SignallingServer::sendText(const QString& message) {
    if (m_client) {
        m_client->sendTextMessage(message);
    }
}

void SignallingServer::send(const Json& frame) {
    sendTo(m_client, frame);
}

// A null id takes a new one from nextId(); a given id is sent unchanged, which lets the caller
// choose or repeat it.
void SignallingServer::sendRequestTo(QWebSocket* socket, const QString& method, Json params, Json id) {
    Json frame;
    frame["jsonrpc"] = "2.0";
    frame["id"] = id.is_null() ? nextId() : std::move(id);
    frame["method"] = method.toStdString();
    frame["params"] = std::move(params);
    if (!m_voiceSdkId.isEmpty()) {
        frame["voice_sdk_id"] = m_voiceSdkId.toStdString();
    }
    sendTo(socket, frame);
}

void SignallingServer::sendRequest(const QString& method, Json params, Json id) {
    sendRequestTo(m_client, method, std::move(params), std::move(id));
}

// A call's frames go to its client; one whose client has gone reaches the latest client instead.
void SignallingServer::sendForCall(const QString& callId, const QString& method, Json params) {
    const auto found = m_callClients.find(callId);
    QWebSocket* socket = found != m_callClients.end() && found->second && m_sessions.contains(found->second)
                             ? found->second.data()
                             : m_client;
    sendRequestTo(socket, method, std::move(params));
}

void SignallingServer::sendPing(Json id) {
    sendRequest(QStringLiteral("telnyx_rtc.ping"), Json::object(), std::move(id));
}

// Creates the call and returns its id without waiting for the client. The task starts at once, so
// call.initiated is already recorded when the caller gets the id.
QString SignallingServer::placeInbound(InboundCall inbound) {
    SimCallRecord record;
    record.callId = freshId();
    record.inbound = true;
    record.callerIdNumber = inbound.from;
    record.destinationNumber = inbound.to;
    record.from = inbound.from;
    record.to = inbound.to;
    const QString callId = record.callId;
    addCall(std::move(record), clientFor(inbound.credentialId));
    runIncoming(callId, inbound.media, inbound.sdp);
    return callId;
}

QString SignallingServer::placeInboundCall(const QString& callerNumber, const QString& sdp) {
    // With no callee the invite names "agent", and with no credential the call goes to the latest
    // connection.
    return placeInbound(InboundCall{callerNumber, {}, {}, false, sdp});
}

QString SignallingServer::placeInboundCallWithMedia(const QString& callerNumber) {
    return placeInbound(InboundCall{callerNumber, {}, {}, true, {}});
}

// Publishes the call and then sends the invite. With media, the peer's offer replaces the sdp
// passed in, and the invite waits until that offer is ready.
QCoro::Task<> SignallingServer::runIncoming(QString callId, bool media, QString sdp) {
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QCoro::Task<QString>> offering;
    if (media) {
        offering.emplace(newMedia(callId).offer());
    }
    co_await publish(callId, QStringLiteral("call.initiated"));
    if (offering) {
        try {
            sdp = co_await std::move(*offering);
        } catch (const std::exception&) {
            co_return;  // hung up or closed before the offer was ready
        }
    }
    // The client may not have seen this call yet; if it ended in the meantime, no invite is sent.
    if (!isLive(alive, callId)) {
        co_return;
    }
    const SimCallRecord& call = m_calls[callId];
    const QString callee = call.to.isEmpty() ? QStringLiteral("agent") : call.to;
    Json params;
    params["callID"] = callId.toStdString();
    params["sdp"] = sdp.toStdString();
    params["caller_id_name"] = call.from.toStdString();
    params["caller_id_number"] = call.from.toStdString();
    params["callee_id_name"] = callee.toStdString();
    params["callee_id_number"] = callee.toStdString();
    params["display_direction"] = "inbound";
    sendForCall(callId, QStringLiteral("telnyx_rtc.invite"), withCallIds(call, std::move(params)));
}

void SignallingServer::hangUp(const QString& callId, int sipCode, int causeCode, const QString& reason) {
    hangUpFromFarEnd(callId, sipCode, causeCode, reason);
}

// Ends the call for the far end, with the events going out before the client's bye. A call already
// ended, or an unknown id, skips the events but still gets the bye, so a late or repeated one can
// be sent on purpose.
QCoro::Task<> SignallingServer::hangUpFromFarEnd(QString callId, int sipCode, int causeCode, QString reason) {
    const std::weak_ptr<bool> alive = m_alive;
    if (auto it = m_calls.find(callId); it != m_calls.end() && !it->second.ended) {
        // The cause in the event comes from causeCode alone; sipCode and the reason only reach the
        // client.
        endCall(it->second, hangupCauseOf(causeCode));
        co_await publishEnd(callId);
        if (alive.expired()) {
            co_return;
        }
    }
    closeMedia(callId);
    Json params;
    params["callID"] = callId.toStdString();
    params["sip_call_id"] = callId.toStdString();
    params["sipCode"] = sipCode;
    params["causeCode"] = causeCode;
    params["sipReason"] = reason.toStdString();
    sendForCall(callId, QStringLiteral("telnyx_rtc.bye"), std::move(params));
}

const std::vector<ProviderRequestRecord>& SignallingServer::providerRequests() const {
    // The function returns a reference, so the empty list has to outlast the call.
    static const std::vector<ProviderRequestRecord> none;
    return m_providerLog ? *m_providerLog : none;
}

const SimCallRecord* SignallingServer::callWithControlId(const QString& callControlId) const {
    // Tests may give several calls the same id; the live one is meant.
    const SimCallRecord* found = nullptr;
    for (const auto& [id, call] : m_calls) {
        // An ended match gives way to a later one, a live match stays. Ended, live, live yields
        // the second; if all have ended, the last one found is returned.
        if (call.callControlId == callControlId && (!found || found->ended)) {
            found = &call;
        }
    }
    return found;
}

// True means that the hang-up has started, not that its events or the bye have gone out. An
// unknown or ended leg gives false.
bool SignallingServer::endLeg(const QString& callControlId) {
    const SimCallRecord* call = callWithControlId(callControlId);
    if (!call || call->ended) {
        return false;
    }
    hangUpFromFarEnd(call->callId, 200, 16, QStringLiteral("Normal Clearing"));
    return true;
}

// Works for live inbound calls only. Asking again for a call already in voicemail succeeds without
// a second event or message.
bool SignallingServer::moveLegToVoicemail(const QString& callControlId) {
    const SimCallRecord* found = callWithControlId(callControlId);
    if (!found || found->ended || !found->inbound) {
        return false;
    }
    SimCallRecord& call = m_calls[found->callId];
    if (!call.voicemail) {
        // Set before publishing, so the event reports the state "voicemail", and a later answer
        // frame no longer counts as an answer.
        call.voicemail = true;
        call.voicemailStart = m_clock->now();
        publish(call.callId, QStringLiteral("call.voicemail"));
        leaveVoicemail(call.callId);
    }
    return true;
}

// A second start keeps the first start time and also returns true. Without media the time is still
// set, so publishEnd() goes on to save a recording, only with no samples.
bool SignallingServer::startRecording(const QString& callControlId) {
    const SimCallRecord* found = callWithControlId(callControlId);
    if (!found || found->ended) {
        return false;
    }
    SimCallRecord& call = m_calls[found->callId];
    if (!call.recordingStart.isValid()) {
        call.recordingStart = m_clock->now();
        if (SimMediaPeer* media = callMedia(call.callId)) {
            media->startRecording();
        }
    }
    return true;
}

void SignallingServer::silence(const QString& callId, bool silent) {
    if (SimMediaPeer* media = callMedia(callId)) {
        media->setSilent(silent);
    }
}

// Closes the peer but keeps it in the map, because publishEnd() reads its recording afterwards.
void SignallingServer::closeMedia(const QString& callId) {
    if (SimMediaPeer* media = callMedia(callId)) {
        media->close();
    }
}

SimMediaPeer* SignallingServer::callMedia(const QString& callId) const {
    const auto it = m_media.find(callId);
    return it != m_media.end() ? it->second.get() : nullptr;
}

// Cuts the latest connection at once, without a closing handshake, as a lost link would;
// closeConnection() ends it properly with a close code.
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
        // A frame without a method yields null here, which equals no method name.
        if (frame.json.value("method", Json()) == method.toStdString()) {
            frames.push_back(frame.json);
        }
    }
    return frames;
}

// What carries neither a method nor a type is the client's reply to a request sent from here.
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
