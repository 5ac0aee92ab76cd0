#pragma once

#include "base/clock.h"
#include "platform/connectivity_client.h"
#include "ringlane/accept_call_options.h"
#include "ringlane/assistant_transcript.h"
#include "ringlane/call.h"
#include "ringlane/call_manager.h"
#include "ringlane/call_recovery.h"
#include "ringlane/call_request_handler.h"
#include "ringlane/call_setup.h"
#include "ringlane/connection_timers.h"
#include "ringlane/connectivity_watch.h"
#include "ringlane/gateway_registration.h"
#include "ringlane/push_answer_wait.h"
#include "ringlane/server_frame_reader.h"
#include "ringlane/socket_wiring.h"
#include "ringlane/client_calls.h"
#include "ringlane/model/connection_status.h"
#include "ringlane/model/push_meta_data.h"
#include "ringlane/model/telnyx_message.h"
#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/token_config.h"
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/model/verto/receive/transcript_item.h"
#include "ringlane/peer/media_peer_settings.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/logging/default_logger.h"
#include "ringlane/utils/stats/latency_tracker.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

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
// the deletion to the event loop. The client owns the connection and its socket; its parts wire the
// socket, read the server's frames and follow the gateway's registration, the network, the calls
// across a lost network, the server's call requests, the setting up of calls, a call answered from
// its push and the assistant's transcript.
class TelnyxClient final : private CallRequestHandler::Client,
                           private GatewayRegistration::Client,
                           private CallSetup::Client,
                           private ServerFrameReader::Client,
                           private SocketWiring::Client {
public:
    explicit TelnyxClient(TxServerConfiguration serverConfiguration = TxServerConfiguration::production(),
                          Clock& clock = Clock::system());
    ~TelnyxClient();
    TelnyxClient(const TelnyxClient&) = delete;
    TelnyxClient& operator=(const TelnyxClient&) = delete;

    std::function<void(const TelnyxMessage&)> onSocketMessageReceived;
    std::function<void(const TelnyxSocketError&)> onSocketErrorReceived;
    // Optional: each change of connectionStatus(), for an application that shows the session's
    // recovery (the socket lost, a reconnection under way) before it is registered again.
    std::function<void(ConnectionStatus)> onConnectionStatusChanged;

    // Opens a new connection and logs in once it is open. The outcome arrives through the callbacks.
    void connectWithToken(const TokenConfig& config);
    // Sends the token login now when the socket is open, else connects first.
    void tokenLogin(const TokenConfig& config);
    // Connects on behalf of a call push: a declined push logs in with the decline flag and
    // disconnects a second later; an answered one answers the pushed call's invite as soon as it
    // arrives, or tells the application of a cancelled call when none comes in time.
    void handlePushNotification(const PushMetaData& pushMetaData, const TokenConfig& config);
    // Ends the session for good; calls are not ended by it.
    void disconnect();

    // The metadata of a call push, kept in the preferences for the next connection. `payload` is the
    // push's data; its "metadata" must be the JSON text of an object, else this throws and nothing
    // is stored.
    static void setPushMetaData(const Json& payload, bool isAnswer, bool isDecline);
    // The stored metadata, which reading clears; none when nothing is stored.
    static QCoro::Task<std::optional<Json>> getPushData();
    static void clearPushMetaData();

    // Every received frame of the active connection comes through here.
    void onMessage(const QString& data);

    ConnectionStatus connectionStatus() const { return m_connectionStatus; }
    const QString& sessionId() const { return m_sessionId; }
    const std::optional<QString>& callReportId() const { return m_callReportId; }
    const QString& hostAddress() const { return m_hostAddress; }
    // Expires when the client is destroyed: work that finishes after a call (its report) checks it
    // before reading the client.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }
    const std::vector<TranscriptItem>& transcript() const { return m_transcript.items(); }
    TxSocket& socket() { return m_socket; }
    const QString& gatewayState() const { return m_gateway.state(); }
    // The debug flag of the last token login: media peers stream their debug report when it is on.
    bool debug() const { return m_debug; }
    // The push metadata the client holds; its voice SDK id names the call reports.
    const std::optional<PushMetaData>& pushMetaData() const { return m_pushMetaData; }
    // Registration and call-setup milestones; media peers mark theirs here.
    LatencyTracker& latencyTracker() { return m_latencyTracker; }
    // Call requests reach the server only while its gateway is registered, idle or attached.
    bool gatewayAllowsCallRequests() const { return m_gateway.allowsCallRequests(); }

    // Makes the media peer of each call. Without one, calls have no media and send no offer or answer.
    using MediaPeerFactory = std::function<std::unique_ptr<MediaPeer>(TxSocket&, const MediaPeerSettings&)>;
    void setMediaPeerFactory(MediaPeerFactory factory) { m_mediaPeerFactory = std::move(factory); }

    // Places a call; the client state goes on the wire base64-encoded.
    std::shared_ptr<Call> newInvite(const QString& callerName, const QString& callerNumber,
                                    const QString& destinationNumber, const QString& clientState,
                                    const AudioConstraints& audioConstraints);
    // Answers the invite's call, which becomes current.
    std::shared_ptr<Call> acceptCall(const IncomingInviteParams& invite, const QString& callerName,
                                     const QString& callerNumber, const QString& clientState,
                                     const AcceptCallOptions& options = {});
    // Hangs up one of the client's calls by its id.
    void rejectCall(const QString& callId);

    // The current call; when there is none, a new one becomes current.
    std::shared_ptr<Call> call();
    std::shared_ptr<Call> getCallOrNull(const QString& callId) const;
    // Stores the call under its id.
    void updateCall(const std::shared_ptr<Call>& call);
    // The calls whose media is up or being recovered; held calls are not among them.
    std::map<QString, std::shared_ptr<Call>> activeCalls() const;
    CallManager& callManager() { return m_calls.manager(); }

    // The kinds of network that are up ("wifi", "mobile", "ethernet", ... or "none"), from the
    // platform's connectivity monitor. The first report after a connection is only remembered; then
    // "none" drops the calls in progress and any link that comes back reconnects the socket.
    void onConnectivityChanged(const QStringList& kinds);
    // Follows this monitor's changes from now on (and again after each new connection that
    // follows a disconnect). The monitor may go first.
    void setConnectivityClient(ConnectivityClient* connectivity);
    // The call's media is up again: its reconnection time-out stops.
    void onCallStateChangedToActive(const std::optional<QString>& callId);

private:
    friend class Call;

    // What the session's parts share.
    void log(LogLevel level, const QString& message) const override { m_logger->log(level, message); }
    void reportError(qint64 code, const QString& message) override;
    void deliver(const QString& socketMethod, const ReceivedMessage& message) override;
    void sendFrame(const QString& frame) override { m_socket.send(frame); }

    // What the handler of the server's call requests uses.
    std::shared_ptr<Call> createCall() override;
    void retireCall(Call& call) override;
    std::optional<CallRequestHandler::PushAnswer> takePushAnswer() override;
    void cancelReconnectionTimer(const QString& callId) override;

    // What the gateway registration uses.
    void retireTimer(std::unique_ptr<Timer>& timer) override;
    bool isDisconnected() const override { return m_disconnected; }
    bool isRegistered() const override { return m_registered; }
    void onGatewayRegistered(const StateParams& state, const std::optional<QString>& jsonrpc) override;
    void onReadyAgain(const ReceivedMessage& clientReady) override;
    void attemptReconnection() override;

    // What setting calls up uses.
    std::unique_ptr<MediaPeer> makePeer(bool debug, bool useTrickleIce, const std::optional<AudioConstraints>& audio) override;
    void onInviteAnswered() override;

    // A call ended by a local hang-up: forget it, let a held call take over, tell the application.
    void onLocalHangUp(const Call& call);

    void prepareForConnection();
    void invalidateConnectionGeneration();
    void connectWithCallBack(std::optional<PushMetaData> pushMetaData, std::function<void()> action);
    QString buildHostAddress(const std::optional<QString>& voiceSdkId) const;

    // What reading the server's frames uses.
    void onRequest(const Json& frame) override;

    // What the socket's wiring uses.
    void onSocketOpened() override;
    void onSocketClosed() override { setConnected(false); }
    void onFrame(const QString& data) override { onMessage(data); }
    void onSocketLost() override;
    void reconnectToSocket() override;
    void onSocketGivenUp() override;

    void handleClientReady(const ReceivedMessage& message);

    void tokenLoginWithDecline(const TokenConfig& config);

    void handleNetworkLost();
    CallRecovery::Hooks recoveryHooks();
    void handleNetworkReconnection();

    void setConnected(bool connected);
    void recomputeStatus();
    void setConnectionStatus(ConnectionStatus status);

    TxServerConfiguration m_serverConfiguration;
    Clock& m_clock;
    TxSocket m_socket;
    QString m_sessionId;
    QString m_hostAddress;
    std::shared_ptr<DefaultLogger> m_logger;
    LatencyTracker m_latencyTracker;

    bool m_disconnected = true;
    bool m_connected = false;
    bool m_registered = false;
    ConnectionStatus m_connectionStatus = ConnectionStatus::disconnected;
    GatewayRegistration m_gateway{m_clock, *this};
    std::optional<TokenConfig> m_storedTokenConfig;
    bool m_autoReconnect = true;
    bool m_debug = false;
    std::optional<QString> m_callReportId;
    std::optional<PushMetaData> m_pushMetaData;
    bool m_attachAfterRegistration = false;
    PushAnswerWait m_pushAnswer{m_clock, [this](std::unique_ptr<Timer>& timer) { retireTimer(timer); }};

    ConnectionTimers m_connectionTimers{m_clock, [this] { return !m_disconnected; }};
    ConnectivityWatch m_connectivityWatch{[this](const QStringList& kinds) { onConnectivityChanged(kinds); }};
    // A socket reconnection of a registered session asks the gateway again, which also has the
    // server re-offer the calls it holds for this session.
    bool m_requeryGateway = false;
    bool m_isReconnecting = false;

    ClientCalls m_calls;
    MediaPeerFactory m_mediaPeerFactory;
    CallRequestHandler m_callRequests{m_calls, m_latencyTracker, *this};
    CallSetup m_setup{m_calls, m_latencyTracker, m_callRequests, *this};
    CallRecovery m_recovery{m_clock, m_calls, recoveryHooks()};
    SocketWiring m_socketWiring{m_socket, m_connectionTimers, m_recovery, *this};
    ServerFrameReader m_frames{m_gateway, m_calls, *this};

    AssistantTranscript m_transcript{m_clock};
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

}  // namespace zelmo::ringlane
