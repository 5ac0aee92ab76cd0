#include "ringlane/telnyx_client.h"

#include "ringlane/model/verto/receive/received_result.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/model/verto/send/gateway_request_message.h"
#include "ringlane/model/verto/send/login_message.h"
#include "ringlane/model/verto/send/pong_message.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/web_socket_utils.h"

#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace zelmo::ringlane {
namespace {

constexpr std::chrono::seconds kGatewayResponseWait{3};
constexpr std::chrono::seconds kReconnectingMark{3};
constexpr int kMaxGatewayRetries = 3;
// Far above any signalling frame (an SDP is a few kilobytes); larger frames are dropped unread.
constexpr qsizetype kMaxFrameLength = 1024 * 1024;

std::chrono::milliseconds backoff(int retryCount) {
    return std::chrono::seconds(qint64{1} << std::max(retryCount - 1, 0));
}

bool isSafeHeaderValue(const QString& value) {
    return !value.contains(u'\r') && !value.contains(u'\n');
}

}  // namespace

TelnyxClient::TelnyxClient(TxServerConfiguration serverConfiguration, Clock& clock)
    : m_serverConfiguration(std::move(serverConfiguration)),
      m_clock(clock),
      m_socket(clock),
      m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_logger(std::make_shared<DefaultLogger>(LogLevel::info)) {
    m_socket.hostAddress = m_serverConfiguration.socketUrl();
    onSocketMessageReceived = [this](const TelnyxMessage& message) {
        log(LogLevel::debug, QStringLiteral("Unhandled socket message: ") + message.socketMethod);
    };
}

TelnyxClient::~TelnyxClient() = default;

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
    // Connectivity monitoring joins here once the platform's connectivity channel is available.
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
        m_disconnected = false;
        setConnected(true);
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
        // A session that was up and then lost its socket is recovered like a network loss; a
        // connection that never opened is left for the next connectivity change.
        if (*established && !clean) {
            reconnectToSocket();
        }
    };
    m_socket.onMetricsUpdate = [](const SocketConnectionMetrics&) {};
}

void TelnyxClient::connectWithToken(const TokenConfig& config) {
    prepareForConnection();
    const quint64 generation = m_connectionGeneration;

    m_logger = std::make_shared<DefaultLogger>(config.logLevel);
    GlobalLogger::setLogger(m_logger);

    const std::optional<QString> voiceSdkId = m_pushMetaData ? m_pushMetaData->voiceSdkId : std::nullopt;
    m_hostAddress = buildHostAddress(voiceSdkId);
    m_socket.hostAddress = m_hostAddress;

    wireSocket(generation, [this, config] { tokenLogin(config); });
    m_socket.connect();
}

void TelnyxClient::tokenLogin(const TokenConfig& config) {
    m_storedTokenConfig = config;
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

void TelnyxClient::disconnect() {
    invalidateConnectionGeneration();
    retireTimer(m_gatewayResponseTimer);
    resetGatewayCounters();
    m_pushMetaData.reset();
    if (m_disconnected) {
        return;
    }
    m_disconnected = true;
    m_connected = false;
    m_registered = false;
    recomputeStatus();
    m_socket.close();
}

// ---- reconnection -------------------------------------------------------------------------------

void TelnyxClient::attemptReconnection() {
    if (m_disconnected) {
        return;
    }
    const quint64 generation = m_connectionGeneration;
    m_connectionStatus = ConnectionStatus::reconnecting;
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
    m_connectionStatus = ConnectionStatus::reconnecting;
    m_isReconnecting = true;
    scheduleConnectionTimer(kReconnectingMark, [this] { m_isReconnecting = false; }, generation);
    m_socket.close();
    scheduleConnectionTimer(backoff(m_retryCount), [this] {
        if (!m_storedTokenConfig) {
            reportError(-32004, QStringLiteral("No stored configuration available for socket reconnection"));
            return;
        }
        connectWithToken(*m_storedTokenConfig);
    }, generation);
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
            const UpdateMediaResponse response = UpdateMediaResponse::fromJson(body);
            // The call's media peer takes the remote answer once calls are held by this client.
            log(LogLevel::warning, QStringLiteral("No call holds a media peer for ") + response.toString());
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
        handleCallRequest(method, message);
    }
}

void TelnyxClient::handleCallRequest(const QString& method, const ReceivedMessage& message) {
    // Calls are not held by this client yet: a request about a call can only name an unknown one.
    static const QStringList kNeedsCall{QStringLiteral("telnyx_rtc.media"), QStringLiteral("telnyx_rtc.answer"),
                                        QStringLiteral("telnyx_rtc.bye"), QStringLiteral("telnyx_rtc.ringing")};
    if (kNeedsCall.contains(method)) {
        reportError(404, QStringLiteral("Call not found"));
        return;
    }
    log(LogLevel::info, QStringLiteral("Ignored call request ") + method +
                            (message.inviteParams && message.inviteParams->callID
                                 ? QStringLiteral(" for ") + *message.inviteParams->callID
                                 : QString()));
}

// ---- gateway registration -----------------------------------------------------------------------

void TelnyxClient::handleClientReady(const ReceivedMessage& message) {
    if (m_gatewayState == QLatin1String("REGED")) {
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
        m_callReportId = state.callReportId;
        m_awaitingRegistration = false;
        ReceivedMessage ready;
        ready.jsonrpc = jsonrpc;
        ready.method = QStringLiteral("telnyx_rtc.gatewayState");
        ready.stateParams = state;
        deliver(QStringLiteral("telnyx_rtc.clientReady"), ready);
        m_registered = true;
        recomputeStatus();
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
    m_connectionStatus = !m_connected  ? ConnectionStatus::disconnected
                         : m_registered ? ConnectionStatus::clientReady
                                        : ConnectionStatus::connected;
}

}  // namespace zelmo::ringlane
