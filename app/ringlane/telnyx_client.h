#pragma once

#include "base/clock.h"
#include "ringlane/model/connection_status.h"
#include "ringlane/model/push_meta_data.h"
#include "ringlane/model/telnyx_message.h"
#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/token_config.h"
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/model/verto/receive/transcript_item.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/logging/default_logger.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::ringlane {

// The telephony client's session with the signalling server: logs in with a token, follows the
// gateway's registration, answers keep-alives and hands the server's events and errors to the
// application through two callbacks. Nothing is thrown to the application. The callbacks run inside
// the client's own handling, so an application that wants to drop the client from one of them defers
// the deletion to the event loop.
class TelnyxClient {
public:
    explicit TelnyxClient(TxServerConfiguration serverConfiguration = TxServerConfiguration::production(),
                          Clock& clock = Clock::system());
    ~TelnyxClient();
    TelnyxClient(const TelnyxClient&) = delete;
    TelnyxClient& operator=(const TelnyxClient&) = delete;

    std::function<void(const TelnyxMessage&)> onSocketMessageReceived;
    std::function<void(const TelnyxSocketError&)> onSocketErrorReceived;

    // Opens a new connection and logs in once it is open. The outcome arrives through the callbacks.
    void connectWithToken(const TokenConfig& config);
    // Sends the token login now when the socket is open, else connects first.
    void tokenLogin(const TokenConfig& config);
    // Ends the session for good; calls are not ended by it.
    void disconnect();

    // Every received frame of the active connection comes through here.
    void onMessage(const QString& data);

    ConnectionStatus connectionStatus() const { return m_connectionStatus; }
    const QString& sessionId() const { return m_sessionId; }
    const std::optional<QString>& callReportId() const { return m_callReportId; }
    const QString& hostAddress() const { return m_hostAddress; }
    const std::vector<TranscriptItem>& transcript() const { return m_transcript; }
    TxSocket& socket() { return m_socket; }

private:
    void prepareForConnection();
    void invalidateConnectionGeneration();
    bool isActiveConnectionGeneration(quint64 generation) const;
    void scheduleConnectionTimer(std::chrono::milliseconds delay, std::function<void()> action, quint64 generation);
    void wireSocket(quint64 generation, std::function<void()> onOpened);
    void connectWithCallBack(std::optional<PushMetaData> pushMetaData, std::function<void()> action);
    QString buildHostAddress(const std::optional<QString>& voiceSdkId) const;

    void dispatch(const Json& frame);
    void handleResult(const Json& frame);
    void handleRequest(const Json& frame);
    void handleClientReady(const ReceivedMessage& message);
    void handleCallRequest(const QString& method, const ReceivedMessage& message);
    void handleGatewayState(const StateParams& state, const std::optional<QString>& jsonrpc);
    void handleAiConversation(const AiConversationParams& params);
    void requestGatewayStatus();
    void onGatewayResponseTimeout(const ReceivedMessage& clientReady);
    void resetGatewayCounters();

    void attemptReconnection();
    void reconnectToSocket();

    void deliver(const QString& socketMethod, const ReceivedMessage& message);
    void reportError(qint64 code, const QString& message);
    void setConnected(bool connected);
    void recomputeStatus();
    void retireTimer(std::unique_ptr<Timer>& timer);
    void log(LogLevel level, const QString& message) const { m_logger->log(level, message); }

    TxServerConfiguration m_serverConfiguration;
    Clock& m_clock;
    TxSocket m_socket;
    QString m_sessionId;
    QString m_hostAddress;
    std::shared_ptr<DefaultLogger> m_logger;

    bool m_disconnected = true;
    bool m_connected = false;
    bool m_registered = false;
    ConnectionStatus m_connectionStatus = ConnectionStatus::disconnected;
    QString m_gatewayState = QStringLiteral("IDLE");
    bool m_awaitingRegistration = true;
    std::unique_ptr<Timer> m_gatewayResponseTimer;
    int m_gatewayResponseRetries = 0;
    int m_retryCount = 0;
    std::optional<TokenConfig> m_storedTokenConfig;
    bool m_autoReconnect = true;
    bool m_debug = false;
    std::optional<QString> m_callReportId;
    std::optional<PushMetaData> m_pushMetaData;

    quint64 m_connectionGeneration = 0;
    bool m_isReconnecting = false;
    std::vector<std::unique_ptr<Timer>> m_delayedConnectionTimers;
    // Timers replaced or cancelled while their own callback may still be running; freed on the next
    // generation change, long after that callback has returned.
    std::vector<std::unique_ptr<Timer>> m_retiredTimers;

    std::vector<TranscriptItem> m_transcript;
    std::map<QString, QString> m_responseBuffers;
};

}  // namespace zelmo::ringlane
