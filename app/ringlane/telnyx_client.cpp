#include "ringlane/telnyx_client.h"

#include "core/utils/text/header_value.h"
#include "platform/rtc_peer_connection.h"
#include "ringlane/model/verto/receive/received_result.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/model/verto/send/attach_call_message.h"
#include "ringlane/model/verto/send/gateway_request_message.h"
#include "ringlane/model/verto/send/login_message.h"
#include "ringlane/model/verto/send/pong_message.h"
#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/preferences_storage.h"
#include "ringlane/utils/web_socket_utils.h"

#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <stdexcept>

namespace zelmo::ringlane {
namespace {

constexpr std::chrono::seconds kGatewayResponseWait{3};
constexpr std::chrono::seconds kReconnectingMark{3};
constexpr int kMaxGatewayRetries = 3;
constexpr int kMaxReconnectionBackoffStep = 2;
constexpr std::chrono::seconds kDeclineLinger{1};
// Far above any signalling frame (an SDP is a few kilobytes); larger frames are dropped unread.
constexpr qsizetype kMaxFrameLength = 1024 * 1024;

std::chrono::milliseconds backoff(int retryCount) {
    return std::chrono::seconds(qint64{1} << std::max(retryCount - 1, 0));
}

}  // namespace

TelnyxClient::TelnyxClient(TxServerConfiguration serverConfiguration, Clock& clock)
    : m_serverConfiguration(std::move(serverConfiguration)),
      m_clock(clock),
      m_socket(clock),
      m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_logger(std::make_shared<DefaultLogger>(LogLevel::info)),
      m_latencyTracker(clock) {
    m_socket.hostAddress = m_serverConfiguration.socketUrl();
    onSocketMessageReceived = [this](const TelnyxMessage& message) {
        log(LogLevel::debug, QStringLiteral("Unhandled socket message: ") + message.socketMethod);
    };
}

TelnyxClient::~TelnyxClient() {
    cancelConnectivitySubscription();
}

// ---- connections --------------------------------------------------------------------------------

void TelnyxClient::invalidateConnectionGeneration() {
    ++m_connectionGeneration;
    m_retiredTimers.clear();
    for (auto& timer : m_delayedConnectionTimers) {
        timer->cancel();
        m_retiredTimers.push_back(std::move(timer));
    }
    m_delayedConnectionTimers.clear();
    m_isReconnecting = false;
}

bool TelnyxClient::isActiveConnectionGeneration(quint64 generation) const {
    return !m_disconnected && generation == m_connectionGeneration;
}

void TelnyxClient::prepareForConnection() {
    invalidateConnectionGeneration();
    retireTimer(m_gatewayResponseTimer);
    m_disconnected = false;
    checkReconnection();
}

void TelnyxClient::scheduleConnectionTimer(std::chrono::milliseconds delay, std::function<void()> action,
                                           quint64 generation) {
    m_delayedConnectionTimers.push_back(
        m_clock.singleShot(delay, [this, generation, action = std::move(action)] {
            if (isActiveConnectionGeneration(generation)) {
                action();
            }
        }));
}

void TelnyxClient::retireTimer(std::unique_ptr<Timer>& timer) {
    if (timer) {
        timer->cancel();
        m_retiredTimers.push_back(std::move(timer));
    }
}

QString TelnyxClient::buildHostAddress(const std::optional<QString>& voiceSdkId) const {
    QUrl url(m_serverConfiguration.socketUrl());
    if (voiceSdkId) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("voice_sdk_id"), QString::fromUtf8(QUrl::toPercentEncoding(*voiceSdkId)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url.toString(QUrl::FullyEncoded);
}

void TelnyxClient::wireSocket(quint64 generation, std::function<void()> onOpened) {
    auto established = std::make_shared<bool>(false);
    m_socket.onOpen = [this, generation, established, onOpened = std::move(onOpened)] {
        if (!isActiveConnectionGeneration(generation)) {
            return;
        }
        *established = true;
        m_failedSocketReconnections = 0;
        m_disconnected = false;
        setConnected(true);
        markDroppedCallsReconnecting(NetworkReason::networkSwitch);
        onOpened();
    };
    m_socket.onMessage = [this, generation](const QString& data) {
        if (isActiveConnectionGeneration(generation)) {
            onMessage(data);
        }
    };
    m_socket.onClose = [this, generation, established](int code, const QString& reason) {
        if (!isActiveConnectionGeneration(generation)) {
            return;
        }
        setConnected(false);
        const bool clean = WebSocketUtils::isCleanClose(code, reason);
        log(LogLevel::info, QStringLiteral("Socket closed with code %1 (%2)")
                                .arg(code)
                                .arg(clean ? QStringLiteral("clean") : QStringLiteral("not clean")));
        // A session that was up and then lost its socket (closed by the network, or found dead by
        // the socket's silence check) is recovered like a network loss.
        if (*established) {
            if (!clean) {
                handleNetworkLost();
                reconnectToSocket();
            }
            return;
        }
        // A connection that never opened is tried again a few times, then reported, so the session
        // is never taken for registered on a dead socket. While calls wait for the link to come
        // back the tries go on: their own time-outs end them when it does not.
        ++m_failedSocketReconnections;
        if (m_failedSocketReconnections >= kMaxGatewayRetries && m_callReconnectionTimers.empty()) {
            m_failedSocketReconnections = 0;
            m_registered = false;
            recomputeStatus();
            reportError(-32004, QStringLiteral("Maximum reconnection attempts reached"));
            return;
        }
        reconnectToSocket();
    };
    m_socket.onMetricsUpdate = [](const SocketConnectionMetrics&) {};
}

void TelnyxClient::connectWithToken(const TokenConfig& config) {
    prepareForConnection();
    const quint64 generation = m_connectionGeneration;
    // Kept from the start, so that a first connection that fails to open is tried again with it.
    m_storedTokenConfig = config;
    m_requeryGateway = m_registered;
    m_latencyTracker.startRegistrationTracking();

    m_logger = std::make_shared<DefaultLogger>(config.logLevel);
    GlobalLogger::setLogger(m_logger);

    const std::optional<QString> voiceSdkId = m_pushMetaData ? m_pushMetaData->voiceSdkId : std::nullopt;
    m_hostAddress = buildHostAddress(voiceSdkId);
    m_socket.hostAddress = m_hostAddress;

    wireSocket(generation, [this, config] {
        m_latencyTracker.markRegistrationMilestone(QStringLiteral("socket_connected"));
        tokenLogin(config);
    });
    m_socket.connect();
}

void TelnyxClient::tokenLogin(const TokenConfig& config) {
    m_storedTokenConfig = config;
    if (!m_latencyTracker.isTrackingRegistration()) {
        m_latencyTracker.startRegistrationTracking();
    }
    m_latencyTracker.markRegistrationMilestone(QStringLiteral("login_sent"));
    m_debug = config.debug;
    m_autoReconnect = config.autoReconnect.value_or(true);
    const QString text = LoginMessage::tokenLogin(config.loginToken, m_sessionId).encode();
    if (m_connected) {
        m_socket.send(text);
    } else {
        connectWithCallBack(std::nullopt, [this, text] { m_socket.send(text); });
    }
}

void TelnyxClient::connectWithCallBack(std::optional<PushMetaData> pushMetaData, std::function<void()> action) {
    prepareForConnection();
    const quint64 generation = m_connectionGeneration;
    if (pushMetaData) {
        m_pushMetaData = std::move(pushMetaData);
    }
    m_socket.hostAddress = buildHostAddress(m_pushMetaData ? m_pushMetaData->voiceSdkId : std::nullopt);
    wireSocket(generation, std::move(action));
    m_socket.connect();
}

void TelnyxClient::handlePushNotification(const PushMetaData& pushMetaData, const TokenConfig& config) {
    if (pushMetaData.isDecline) {
        connectWithCallBack(pushMetaData, [this, config] { tokenLoginWithDecline(config); });
        return;
    }
    m_attachAfterRegistration = true;
    if (pushMetaData.isAnswer) {
        m_pendingAnswer = true;
        m_answeredDeviceToken = config.pushDeviceToken;
        startPendingAnswerTimeout();
    }
    connectWithCallBack(pushMetaData, [this, config] { tokenLogin(config); });
}

void TelnyxClient::tokenLoginWithDecline(const TokenConfig& config) {
    m_socket.send(LoginMessage::declineLogin(config.loginToken, m_sessionId, config.pushDeviceToken).encode());
    scheduleConnectionTimer(kDeclineLinger, [this] { disconnect(); }, m_connectionGeneration);
}

void TelnyxClient::startPendingAnswerTimeout() {
    cancelPendingAnswerTimeout();
    const std::chrono::milliseconds wait =
        m_storedTokenConfig ? m_storedTokenConfig->pushAnswerTimeoutOrDefault() : Config().pushAnswerTimeoutOrDefault();
    m_pendingAnswerTimer = m_clock.singleShot(wait, [this] {
        if (!m_disconnected) {
            handlePendingAnswerTimeout();
        }
    });
}

void TelnyxClient::cancelPendingAnswerTimeout() {
    retireTimer(m_pendingAnswerTimer);
}

void TelnyxClient::handlePendingAnswerTimeout() {
    m_pendingAnswer = false;
    const QString callId = m_pushMetaData && m_pushMetaData->callId
                               ? *m_pushMetaData->callId
                               : QStringLiteral("timeout-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ReceiveByeParams params;
    params.callID = callId;
    params.sipCallId = callId;
    params.sipCode = 487;
    params.causeCode = 487;
    params.cause = QStringLiteral("ORIGINATOR_CANCEL");
    params.sipReason = QStringLiteral("Request Terminated");
    ReceivedMessage bye;
    bye.jsonrpc = QStringLiteral("2.0");
    bye.id = 0;
    bye.method = QStringLiteral("telnyx_rtc.bye");
    bye.byeParams = std::move(params);
    retireTimer(m_pendingAnswerTimer);
    deliver(QStringLiteral("telnyx_rtc.bye"), bye);
}

void TelnyxClient::disconnect() {
    invalidateConnectionGeneration();
    cancelReconnectionTimers();
    cancelConnectivitySubscription();
    m_failedSocketReconnections = 0;
    m_requeryGateway = false;
    retireTimer(m_gatewayResponseTimer);
    resetGatewayCounters();
    cancelPendingAnswerTimeout();
    m_pushMetaData.reset();
    clearPushMetaData();
    if (m_disconnected) {
        return;
    }
    m_disconnected = true;
    m_connected = false;
    m_registered = false;
    recomputeStatus();
    m_socket.close();
}

// ---- push metadata ------------------------------------------------------------------------------

void TelnyxClient::setPushMetaData(const Json& payload, bool isAnswer, bool isDecline) {
    const Json metadataText = payload.is_object() ? payload.value("metadata", Json()) : Json();
    Json metadata = metadataText.is_string() ? Json::parse(metadataText.get<std::string>(), nullptr, false)
                                             : Json(Json::value_t::discarded);
    if (metadata.is_discarded() || !metadata.is_object()) {
        throw std::invalid_argument("The push metadata is not the JSON text of an object");
    }
    metadata["isAnswer"] = isAnswer;
    metadata["isDecline"] = isDecline;
    PreferencesStorage::saveMetadata(QString::fromStdString(metadata.dump()));
}

QCoro::Task<std::optional<Json>> TelnyxClient::getPushData() {
    QCoro::Task<std::optional<Json>> reading = PreferencesStorage::getMetaData();
    co_return co_await reading;
}

void TelnyxClient::clearPushMetaData() {
    PreferencesStorage::saveMetadata(QString());
}

// ---- reconnection -------------------------------------------------------------------------------

void TelnyxClient::attemptReconnection() {
    if (m_disconnected) {
        return;
    }
    const quint64 generation = m_connectionGeneration;
    setConnectionStatus(ConnectionStatus::reconnecting);
    if (m_retryCount >= kMaxGatewayRetries) {
        reportError(-32004, QStringLiteral("Maximum reconnection attempts reached"));
        return;
    }
    scheduleConnectionTimer(backoff(m_retryCount), [this] {
        if (!m_storedTokenConfig) {
            reportError(-32004, QStringLiteral("No stored configuration available for reconnection"));
            return;
        }
        reconnectToSocket();
    }, generation);
}

void TelnyxClient::reconnectToSocket() {
    if (m_disconnected) {
        return;
    }
    const quint64 generation = m_connectionGeneration;
    setConnectionStatus(ConnectionStatus::reconnecting);
    m_isReconnecting = true;
    scheduleConnectionTimer(kReconnectingMark, [this] { m_isReconnecting = false; }, generation);
    m_socket.close();
    // The wait grows with the failures in a row but never past 2 s, so that a link that comes back is
    // in use again within about two seconds while calls wait for it.
    const int failures = std::min(std::max(m_retryCount, m_failedSocketReconnections), kMaxReconnectionBackoffStep);
    scheduleConnectionTimer(backoff(failures), [this] {
        if (!m_storedTokenConfig) {
            reportError(-32004, QStringLiteral("No stored configuration available for socket reconnection"));
            return;
        }
        connectWithToken(*m_storedTokenConfig);
    }, generation);
}

void TelnyxClient::setConnectivityClient(ConnectivityClient* connectivity) {
    cancelConnectivitySubscription();
    m_connectivity = connectivity;
    checkReconnection();
}

void TelnyxClient::checkReconnection() {
    if (!m_connectivity || m_connectivitySubscription) {
        return;
    }
    m_connectivitySubscription = QObject::connect(m_connectivity.data(), &ConnectivityClient::changed,
                                                  [this](const QStringList& kinds) { onConnectivityChanged(kinds); });
    // Listening anew reports the kinds of the moment first, which only sets the baseline.
    m_connectivity->watch();
}

void TelnyxClient::cancelConnectivitySubscription() {
    QObject::disconnect(m_connectivitySubscription);
    m_connectivitySubscription = {};
    m_lastConnectivity.reset();
}

void TelnyxClient::onConnectivityChanged(const QStringList& kinds) {
    if (m_disconnected) {
        return;
    }
    const QSet<QString> now(kinds.begin(), kinds.end());
    if (!m_lastConnectivity) {
        m_lastConnectivity = now;
        return;
    }
    if (now == *m_lastConnectivity) {
        return;
    }
    m_lastConnectivity = now;
    if (m_isReconnecting) {
        return;
    }
    // Any link that comes back is a return, Ethernet or VPN as much as Wi-Fi or mobile: a desk PC on
    // a cable would otherwise keep its calls dropped until they time out.
    if (now.isEmpty() || now.contains(QStringLiteral("none"))) {
        handleNetworkLost();
    } else {
        handleNetworkReconnection();
    }
}

void TelnyxClient::handleNetworkLost() {
    setConnected(false);
    for (const auto& [id, call] : activeCalls()) {
        call->callHandler.changeState(withNetworkReason(CallState::dropped, NetworkReason::networkLost));
        startReconnectionTimer(*call);
    }
}

void TelnyxClient::handleNetworkReconnection() {
    reconnectToSocket();
    markDroppedCallsReconnecting(NetworkReason::networkSwitch);
}

void TelnyxClient::markDroppedCallsReconnecting(NetworkReason reason) {
    for (const auto& [id, call] : activeCalls()) {
        if (call->callState == CallState::dropped) {
            call->callHandler.changeState(withNetworkReason(CallState::reconnecting, reason));
            startReconnectionTimer(*call);
        }
    }
}

void TelnyxClient::resumeCallsWithLiveMedia() {
    for (const auto& [id, call] : activeCalls()) {
        if (call->callState == CallState::active) {
            continue;
        }
        const std::shared_ptr<RtcPeerConnection> connection = call->peer ? call->peer->peerConnection() : nullptr;
        const QString ice = connection ? connection->iceConnectionState() : QString();
        if (ice == QLatin1String("connected") || ice == QLatin1String("completed")) {
            // Only the signalling was lost: the media never stopped, so the call is whole again.
            call->callHandler.changeState(CallState::active);
            onCallStateChangedToActive(id);
        }
    }
}

void TelnyxClient::startReconnectionTimer(const Call& call) {
    const QString callId = call.callId.value_or(QString());
    cancelReconnectionTimer(callId);
    const std::chrono::milliseconds timeout =
        m_storedTokenConfig ? m_storedTokenConfig->reconnectionTimeoutOrDefault() : Config().reconnectionTimeoutOrDefault();
    // Not bound to the connection generation: every reconnection attempt starts a new one, and a call
    // whose media does not come back must still end when its time is up. Its media coming back, a
    // local end and disconnect cancel it.
    m_callReconnectionTimers[callId] = m_clock.singleShot(timeout, [this, callId] {
        if (m_disconnected) {
            return;
        }
        if (const std::shared_ptr<Call> held = getCallOrNull(callId)) {
            held->callHandler.changeState(withNetworkReason(CallState::dropped, NetworkReason::networkLost));
            held->endCall();
        }
        cancelReconnectionTimer(callId);
    });
}

void TelnyxClient::cancelReconnectionTimer(const QString& callId) {
    const auto timer = m_callReconnectionTimers.find(callId);
    if (timer != m_callReconnectionTimers.end()) {
        // It may be the timer whose callback is running now.
        retireTimer(timer->second);
        m_callReconnectionTimers.erase(timer);
    }
}

void TelnyxClient::cancelReconnectionTimers() {
    for (auto& [id, timer] : m_callReconnectionTimers) {
        retireTimer(timer);
    }
    m_callReconnectionTimers.clear();
}

void TelnyxClient::onCallStateChangedToActive(const std::optional<QString>& callId) {
    if (callId) {
        cancelReconnectionTimer(*callId);
    }
}

// ---- receiving ----------------------------------------------------------------------------------

void TelnyxClient::onMessage(const QString& data) {
    if (m_disconnected) {
        return;
    }
    const QString text = data.trimmed();
    if (text.isEmpty()) {
        return;
    }
    // Frames are never logged: some carry SDPs and the server's view of the session.
    if (text.size() > kMaxFrameLength) {
        log(LogLevel::warning, QStringLiteral("Dropped a frame of %1 characters").arg(text.size()));
        return;
    }
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) {
        log(LogLevel::warning, QStringLiteral("Dropped a frame that is not a JSON object"));
        return;
    }
    try {
        dispatch(frame);
    } catch (const std::exception& error) {
        log(LogLevel::warning, QStringLiteral("Dropped a frame: ") + QString::fromUtf8(error.what()));
    }
}

void TelnyxClient::dispatch(const Json& frame) {
    if (frame.contains("error")) {
        const ReceivedResult result = ReceivedResult::fromJson(frame);
        if (result.error) {
            reportError(result.error->code, result.error->message);
        } else {
            reportError(0, QStringLiteral("Unknown error"));
        }
    } else if (frame.contains("result")) {
        handleResult(frame);
    } else if (frame.contains("method")) {
        handleRequest(frame);
    }
}

void TelnyxClient::handleResult(const Json& frame) {
    const ReceivedResult result = ReceivedResult::fromJson(frame);
    if (result.resultParams && result.resultParams->params && result.resultParams->params->state) {
        handleGatewayState(*result.resultParams->params, result.jsonrpc);
    }
    const Json& body = frame["result"];
    if (body.is_object() && body.value("action", Json()) == "updateMedia") {
        try {
            UpdateMediaResponse response = UpdateMediaResponse::fromJson(body);
            const std::shared_ptr<Call> call = getCallOrNull(response.callID);
            if (call && call->peer) {
                QCoro::Task<> handled = call->peer->handleUpdateMediaResponse(std::move(response));
                runDetached(std::move(handled), QStringLiteral("Failed to apply the media update"));
            } else {
                log(LogLevel::warning, QStringLiteral("No call holds a media peer for ") + response.toString());
            }
        } catch (const std::exception& error) {
            log(LogLevel::error, QStringLiteral("Error parsing updateMedia response: ") + QString::fromUtf8(error.what()));
        }
    }
}

void TelnyxClient::handleRequest(const Json& frame) {
    const ReceivedMessage message = ReceivedMessage::fromJson(frame);
    if (message.voiceSdkId) {
        if (isSafeHeaderValue(*message.voiceSdkId)) {
            PushMetaData metaData;
            metaData.voiceSdkId = message.voiceSdkId;
            m_pushMetaData = std::move(metaData);
        } else {
            log(LogLevel::warning, QStringLiteral("Refused a voice SDK id holding a line break"));
        }
    }
    const QString method = message.method.value_or(QString());
    if (method == QLatin1String("telnyx_rtc.ping")) {
        m_socket.send(PongMessage(message.id, m_sessionId).encode());
    } else if (method == QLatin1String("telnyx_rtc.clientReady")) {
        handleClientReady(message);
    } else if (method == QLatin1String("ai_conversation")) {
        if (message.aiConversationParams) {
            handleAiConversation(*message.aiConversationParams);
        }
        deliver(method, message);
    } else if (method.startsWith(QLatin1String("telnyx_rtc."))) {
        m_callRequests.handle(method, message, frame);
    }
}

// ---- gateway registration -----------------------------------------------------------------------

void TelnyxClient::handleClientReady(const ReceivedMessage& message) {
    if (m_requeryGateway) {
        m_requeryGateway = false;
        m_socket.send(GatewayRequestMessage().encode());
    }
    if (m_gatewayState == QLatin1String("REGED")) {
        resumeCallsWithLiveMedia();
        deliver(QStringLiteral("telnyx_rtc.clientReady"), message);
        return;
    }
    if (!m_awaitingRegistration) {
        return;
    }
    requestGatewayStatus();
    retireTimer(m_gatewayResponseTimer);
    m_gatewayResponseTimer =
        m_clock.singleShot(kGatewayResponseWait, [this, message] { onGatewayResponseTimeout(message); });
}

void TelnyxClient::onGatewayResponseTimeout(const ReceivedMessage& clientReady) {
    if (m_disconnected) {
        return;
    }
    if (m_gatewayResponseRetries > 2) {
        reportError(-32003, QStringLiteral("Gateway registration timeout"));
        return;
    }
    if (m_awaitingRegistration) {
        handleClientReady(clientReady);
    }
    ++m_gatewayResponseRetries;
}

void TelnyxClient::requestGatewayStatus() {
    if (m_awaitingRegistration) {
        m_socket.send(GatewayRequestMessage().encode());
    }
}

void TelnyxClient::resetGatewayCounters() {
    m_gatewayResponseRetries = 0;
    m_retryCount = 0;
    m_awaitingRegistration = true;
    m_gatewayState = QStringLiteral("IDLE");
}

void TelnyxClient::handleGatewayState(const StateParams& state, const std::optional<QString>& jsonrpc) {
    const QString value = *state.state;
    if (value == QLatin1String("REGED")) {
        if (m_registered) {
            return;
        }
        retireTimer(m_gatewayResponseTimer);
        resetGatewayCounters();
        m_gatewayState = value;
        m_latencyTracker.completeRegistrationTracking();
        m_callReportId = state.callReportId;
        m_awaitingRegistration = false;
        ReceivedMessage ready;
        ready.jsonrpc = jsonrpc;
        ready.method = QStringLiteral("telnyx_rtc.gatewayState");
        ready.stateParams = state;
        deliver(QStringLiteral("telnyx_rtc.clientReady"), ready);
        m_registered = true;
        recomputeStatus();
        if (m_attachAfterRegistration) {
            m_socket.send(AttachCallMessage().encode());
            m_attachAfterRegistration = false;
            m_pushMetaData.reset();
            clearPushMetaData();
        }
    } else if (value == QLatin1String("FAILED") || value == QLatin1String("FAIL_WAIT")) {
        const bool failed = value == QLatin1String("FAILED");
        m_gatewayState = value;
        if (failed || m_retryCount >= kMaxGatewayRetries) {
            retireTimer(m_gatewayResponseTimer);
        }
        if (m_retryCount >= kMaxGatewayRetries) {
            reportError(-32004, failed ? QStringLiteral("Gateway registration failed")
                                       : QStringLiteral("Gateway registration has received fail wait response"));
            return;
        }
        ++m_retryCount;
        attemptReconnection();
    } else if (value == QLatin1String("UNREGED") || value == QLatin1String("REGISTER") ||
               value == QLatin1String("UNREGISTER")) {
        m_gatewayState = value;
    } else {
        log(LogLevel::info, QStringLiteral("Gateway state ") + value);
    }
}

// ---- assistant conversation ---------------------------------------------------------------------

void TelnyxClient::handleAiConversation(const AiConversationParams& params) {
    const QString type = params.type.value_or(QString());
    if (type == QLatin1String("conversation.item.created")) {
        if (!params.item) {
            return;
        }
        const ConversationItem& item = *params.item;
        if (item.role != QStringLiteral("user") || item.status != QStringLiteral("completed") || !item.content ||
            !item.id) {
            return;
        }
        QStringList texts;
        QStringList images;
        for (const ConversationContent& part : *item.content) {
            const QString text = part.transcript ? *part.transcript : part.text.value_or(QString());
            if (!text.isEmpty()) {
                texts << text;
            }
            if (part.type == QStringLiteral("image_url") && part.imageUrl && !part.imageUrl->isEmpty()) {
                images << *part.imageUrl;
            }
        }
        const QString content = texts.join(u' ');
        if (content.isEmpty() && images.isEmpty()) {
            return;
        }
        m_transcript.push_back(TranscriptItem{*item.id, QStringLiteral("user"), content,
                                              images.isEmpty() ? std::nullopt : std::optional(images),
                                              m_clock.now(), false});
    } else if (type == QLatin1String("response.text.delta")) {
        if (!params.delta || !params.itemId) {
            return;
        }
        QString& buffer = m_responseBuffers[*params.itemId];
        buffer += *params.delta;
        const auto existing = std::find_if(m_transcript.begin(), m_transcript.end(),
                                           [&](const TranscriptItem& entry) { return entry.id == *params.itemId; });
        if (existing == m_transcript.end()) {
            m_transcript.push_back(
                TranscriptItem{*params.itemId, QStringLiteral("assistant"), buffer, std::nullopt, m_clock.now(), false});
        } else {
            *existing = TranscriptItem{*params.itemId, QStringLiteral("assistant"), buffer, std::nullopt,
                                       existing->timestamp, false};
        }
    }
}

// ---- calls --------------------------------------------------------------------------------------

bool TelnyxClient::gatewayAllowsCallRequests() const {
    return m_gatewayState == QLatin1String("REGED") || m_gatewayState == QLatin1String("IDLE") ||
           m_gatewayState == QLatin1String("ATTACHED");
}

std::shared_ptr<Call> TelnyxClient::createCall() {
    auto call = std::make_shared<Call>(*this, m_socket, m_sessionId);
    call->callHandler.onCallStateChanged = [this](CallState state) {
        log(LogLevel::debug, QStringLiteral("Call state changed to %1").arg(static_cast<int>(state)));
    };
    m_currentCall = call;
    return call;
}

std::shared_ptr<Call> TelnyxClient::call() {
    return m_currentCall ? m_currentCall : createCall();
}

std::shared_ptr<Call> TelnyxClient::getCallOrNull(const QString& callId) const {
    const auto it = m_calls.find(callId);
    return it == m_calls.end() ? nullptr : it->second;
}

void TelnyxClient::updateCall(const std::shared_ptr<Call>& call) {
    if (call->callId) {
        m_calls[*call->callId] = call;
    }
}

std::map<QString, std::shared_ptr<Call>> TelnyxClient::activeCalls() const {
    std::map<QString, std::shared_ptr<Call>> active;
    for (const auto& [id, call] : m_calls) {
        const std::optional<CallState> state = call->callState;
        if (state == CallState::active || state == CallState::dropped || state == CallState::reconnecting) {
            active.emplace(id, call);
        }
    }
    return active;
}

void TelnyxClient::onLocalHangUp(const Call& call) {
    const QString callId = call.callId.value_or(QString());
    if (m_currentCall.get() == &call) {
        m_currentCall.reset();
    }
    onCallStateChangedToActive(callId);
    m_calls.erase(callId);
    m_callRequests.forgetCall(callId);
    m_latencyTracker.cancelCallTracking(callId);
    m_callManager.endCurrentAndUnholdLast(callId);
    ReceivedMessage bye;
    bye.method = QStringLiteral("telnyx_rtc.bye");
    deliver(QStringLiteral("telnyx_rtc.bye"), bye);
}

std::unique_ptr<MediaPeer> TelnyxClient::makePeer(const MediaPeerSettings& settings) {
    if (!m_mediaPeerFactory) {
        log(LogLevel::warning, QStringLiteral("No media peer available for the call"));
        return nullptr;
    }
    return m_mediaPeerFactory(m_socket, settings);
}

std::shared_ptr<Call> TelnyxClient::newInvite(const QString& callerName, const QString& callerNumber,
                                              const QString& destinationNumber, const QString& clientState,
                                              const AudioConstraints& audioConstraints) {
    std::shared_ptr<Call> call = createCall();
    call->callerName = callerName;
    call->callerNumber = callerNumber;
    call->destinationNumber = destinationNumber;
    call->clientState = clientState;
    const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    call->callId = callId;
    const QString encodedClientState = QString::fromLatin1(clientState.toUtf8().toBase64());
    updateCall(call);
    m_latencyTracker.startCallTracking(callId, true, true);

    call->peer = makePeer(MediaPeerSettings{m_sessionId, true, true, audioConstraints, m_serverConfiguration.iceServers});
    if (call->peer) {
        QCoro::Task<> invited = call->peer->invite(MediaPeer::InviteRequest{
            callerName, callerNumber, destinationNumber, encodedClientState, callId, m_sessionId});
        runDetached(std::move(invited), QStringLiteral("Failed to place the call"));
    }
    call->callHandler.changeState(CallState::newCall);
    m_callManager.registerCall(call);
    m_callManager.setCurrentCall(call);
    return call;
}

std::shared_ptr<Call> TelnyxClient::acceptCall(const IncomingInviteParams& invite, const QString& callerName,
                                               const QString& callerNumber, const QString& clientState,
                                               const AcceptCallOptions& options) {
    const QString callId = invite.callID.value_or(QString());
    std::shared_ptr<Call> call = getCallOrNull(callId);
    if (!call) {
        call = createCall();
    }
    call->callId = invite.callID;
    call->callerName = callerName;
    call->callerNumber = callerNumber;
    call->callState = CallState::connecting;
    call->destinationNumber = invite.callerIdNumber.value_or(QStringLiteral("-1"));
    call->clientState = clientState;
    m_latencyTracker.startCallTracking(callId, false, options.useTrickleIce);
    m_latencyTracker.markAnswerInitiated(callId);

    if (call->peer) {
        call->peer->closeSession();
    }
    call->peer = makePeer(MediaPeerSettings{m_sessionId, options.debug || m_debug, options.useTrickleIce,
                                            options.audioConstraints, m_serverConfiguration.iceServers});
    if (call->peer) {
        QCoro::Task<> answered = call->peer->accept(MediaPeer::AcceptRequest{
            callerNumber, call->destinationNumber, clientState, callId, invite, options.isAttach,
            options.answeredDeviceToken});
        runDetached(std::move(answered), QStringLiteral("Failed to answer the call"));
        // The invite carried the far end's offer: the peer holds it from here on.
        call->markRemoteDescriptionSet();
        m_callRequests.applyQueuedCandidates(*call);
    }
    call->callHandler.changeState(CallState::connecting);
    updateCall(call);
    m_callManager.registerCall(call);
    m_callManager.setCurrentCall(call);
    m_pushMetaData.reset();
    clearPushMetaData();
    return call;
}

void TelnyxClient::rejectCall(const QString& callId) {
    const std::shared_ptr<Call> call = getCallOrNull(callId);
    if (!call) {
        log(LogLevel::warning, QStringLiteral("No call to reject with id ") + callId);
        return;
    }
    call->endCall();
    m_callManager.unregisterCall(callId);
}

void TelnyxClient::retireCall(Call& call) {
    if (call.peer) {
        call.peer->closeSession();
    }
    m_callManager.unregisterCall(call.callId.value_or(QString()));
}

// ---- application side ---------------------------------------------------------------------------

void TelnyxClient::deliver(const QString& socketMethod, const ReceivedMessage& message) {
    if (onSocketMessageReceived) {
        onSocketMessageReceived(TelnyxMessage{socketMethod, message});
    }
}

void TelnyxClient::reportError(qint64 code, const QString& message) {
    log(LogLevel::error, QStringLiteral("Socket error %1: %2").arg(code).arg(message));
    if (onSocketErrorReceived) {
        onSocketErrorReceived(TelnyxSocketError{code, message});
    }
}

void TelnyxClient::setConnected(bool connected) {
    m_connected = connected;
    recomputeStatus();
}

void TelnyxClient::recomputeStatus() {
    setConnectionStatus(!m_connected  ? ConnectionStatus::disconnected
                        : m_registered ? ConnectionStatus::clientReady
                                       : ConnectionStatus::connected);
}

void TelnyxClient::setConnectionStatus(ConnectionStatus status) {
    if (status == m_connectionStatus) {
        return;
    }
    m_connectionStatus = status;
    if (onConnectionStatusChanged) {
        onConnectionStatusChanged(status);
    }
}

}  // namespace zelmo::ringlane
