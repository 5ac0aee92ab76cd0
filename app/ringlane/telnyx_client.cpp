/*
 * Carries one signalling session from connect through login and gateway registration to
 * reconnection, and passes call work on to its parts. A connection starts by opening a new timer
 * generation, wires the socket with a login action, then connects; frames come back through
 * onMessage and, for requests, onRequest. Three flags steer everything: m_disconnected shuts the
 * session, while m_connected and m_registered together give the reported status. A lost socket
 * keeps the registered flag and the stored token config, and the next connectWithToken relies on
 * both. Delayed work is scheduled with the generation it belongs to, so the generation must be
 * read after prepareForConnection.
 */
#include "ringlane/telnyx_client.h"

#include "core/utils/text/header_value.h"
#include "ringlane/model/verto/send/attach_call_message.h"
#include "ringlane/model/verto/send/gateway_request_message.h"
#include "ringlane/model/verto/send/login_message.h"
#include "ringlane/model/verto/send/pong_message.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/preferences_storage.h"

#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <stdexcept>

namespace zelmo::ringlane {
namespace {

// Upper limit on how long network reports are ignored during a reconnection. It outlasts the
// longest wait in reconnectToSocket, 2 s; normally connectWithToken clears the mark earlier,
// through prepareForConnection.
constexpr std::chrono::seconds kReconnectingMark{3};
constexpr int kMaxReconnectionBackoffStep = 2;
constexpr std::chrono::seconds kDeclineLinger{1};

// Doubles from one second: retry counts 0 and 1 give 1 s, 2 gives 2 s, 3 gives 4 s. The max keeps
// the shift from going negative for a count of 0, which would be undefined behaviour.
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
    // A default handler, so that messages are logged until the application assigns its own
    // callback over it.
    onSocketMessageReceived = [this](const TelnyxMessage& message) {
        log(LogLevel::debug, QStringLiteral("Unhandled socket message: ") + message.socketMethod);
    };
}

TelnyxClient::~TelnyxClient() = default;

// ---- connections --------------------------------------------------------------------------------

void TelnyxClient::invalidateConnectionGeneration() {
    // Work scheduled for the previous connection belongs to an older generation from here on. The
    // reconnecting mark is cleared by such a timer, so it has to be reset by hand as well.
    m_connectionTimers.nextGeneration();
    m_isReconnecting = false;
}

void TelnyxClient::prepareForConnection() {
    invalidateConnectionGeneration();
    m_gateway.stopWaiting();
    // Has to be cleared before anything is scheduled or received: the connection timers ask for
    // this flag, and onMessage drops frames while it is set.
    m_disconnected = false;
    m_connectivityWatch.start();
}

void TelnyxClient::retireTimer(std::unique_ptr<Timer>& timer) { m_connectionTimers.retire(timer); }

QString TelnyxClient::buildHostAddress(const std::optional<QString>& voiceSdkId) const {
    QUrl url(m_serverConfiguration.socketUrl());
    if (voiceSdkId) {
        QUrlQuery query;
        // Encoded before it enters the query, because QUrlQuery leaves a plus sign as it is and
        // many servers read that as a space: "a+b" goes out as "a%2Bb".
        query.addQueryItem(QStringLiteral("voice_sdk_id"), QString::fromUtf8(QUrl::toPercentEncoding(*voiceSdkId)));
        // Replaces any query the configured URL already had; without a voice SDK id that URL is
        // left as configured.
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url.toString(QUrl::FullyEncoded);
}

void TelnyxClient::connectWithToken(const TokenConfig& config) {
    prepareForConnection();
    // Read after prepareForConnection, which has just changed it; an earlier reading would tie the
    // new socket to the old connection.
    const quint64 generation = m_connectionTimers.generation();
    // Kept from the start, so that a first connection that fails to open is tried again with it.
    m_storedTokenConfig = config;
    // The flag survives a lost socket, as only disconnect and onSocketGivenUp clear it. It is
    // therefore true here when a registered session reconnects and false on a first connection;
    // handleClientReady acts on it.
    m_requeryGateway = m_registered;
    m_latencyTracker.startRegistrationTracking();

    m_logger = std::make_shared<DefaultLogger>(config.logLevel);
    GlobalLogger::setLogger(m_logger);

    const std::optional<QString> voiceSdkId = m_pushMetaData ? m_pushMetaData->voiceSdkId : std::nullopt;
    m_hostAddress = buildHostAddress(voiceSdkId);
    m_socket.hostAddress = m_hostAddress;

    // Wired before connect, so that the opening finds its handler. The lambda takes its own copy
    // of the config, since on a reconnection the parameter refers to m_storedTokenConfig itself,
    // which may change before the socket opens.
    m_socketWiring.wire(generation, [this, config] {
        m_latencyTracker.markRegistrationMilestone(QStringLiteral("socket_connected"));
        tokenLogin(config);
    });
    m_socket.connect();
}

void TelnyxClient::tokenLogin(const TokenConfig& config) {
    m_storedTokenConfig = config;
    // connectWithToken has already started the tracking; this covers a login that reaches this
    // method by another way.
    if (!m_latencyTracker.isTrackingRegistration()) {
        m_latencyTracker.startRegistrationTracking();
    }
    m_latencyTracker.markRegistrationMilestone(QStringLiteral("login_sent"));
    m_debug = config.debug;
    m_autoReconnect = config.autoReconnect.value_or(true);
    // Encoded before the branch, so that the same frame goes out whether the socket is open now or
    // has to be opened first.
    const QString text = LoginMessage::tokenLogin(config.loginToken, m_sessionId).encode();
    if (m_connected) {
        m_socket.send(text);
    } else {
        connectWithCallBack(std::nullopt, [this, text] { m_socket.send(text); });
    }
}

// Connects and runs the action once the socket is open. Passing no metadata keeps what the client
// already holds, whose voice SDK id still goes into the URL. The action runs after this method has
// returned, so it must own what it captures.
void TelnyxClient::connectWithCallBack(std::optional<PushMetaData> pushMetaData, std::function<void()> action) {
    prepareForConnection();
    const quint64 generation = m_connectionTimers.generation();
    if (pushMetaData) {
        m_pushMetaData = std::move(pushMetaData);
    }
    m_socket.hostAddress = buildHostAddress(m_pushMetaData ? m_pushMetaData->voiceSdkId : std::nullopt);
    m_socketWiring.wire(generation, std::move(action));
    m_socket.connect();
}

void TelnyxClient::handlePushNotification(const PushMetaData& pushMetaData, const TokenConfig& config) {
    // Tested first, so a push with both flags set is declined. A decline neither arms the attach
    // request nor waits for an invite.
    if (pushMetaData.isDecline) {
        connectWithCallBack(pushMetaData, [this, config] { tokenLoginWithDecline(config); });
        return;
    }
    // Set for a push that is merely shown as well as for an answered one; onGatewayRegistered
    // sends the attach request once and clears it.
    m_attachAfterRegistration = true;
    if (pushMetaData.isAnswer) {
        const std::chrono::milliseconds wait =
            m_storedTokenConfig ? m_storedTokenConfig->pushAnswerTimeoutOrDefault() : Config().pushAnswerTimeoutOrDefault();
        m_pushAnswer.expect(config.pushDeviceToken, wait, [this] {
            if (m_disconnected) {
                return;
            }
            // Gives up the pending answer before the application hears of the cancelled call, so
            // that an invite arriving later is not answered by itself.
            m_pushAnswer.take();
            deliver(QStringLiteral("telnyx_rtc.bye"),
                    PushAnswerWait::cancelledCallBye(m_pushMetaData ? m_pushMetaData->callId : std::nullopt));
        });
    }
    connectWithCallBack(pushMetaData, [this, config] { tokenLogin(config); });
}

void TelnyxClient::tokenLoginWithDecline(const TokenConfig& config) {
    // Unlike tokenLogin, this does not store the config, so a decline does not become the login
    // used for later reconnections.
    m_socket.send(LoginMessage::declineLogin(config.loginToken, m_sessionId, config.pushDeviceToken).encode());
    // The pause leaves the login frame time to go out before the socket is closed. Tied to the
    // current generation, because a new connection started within that second must not be ended by
    // this timer.
    m_connectionTimers.schedule(kDeclineLinger, [this] { disconnect(); }, m_connectionTimers.generation());
}

std::optional<CallRequestHandler::PushAnswer> TelnyxClient::takePushAnswer() { return m_pushAnswer.take(); }

// Can be called repeatedly: the clean-up runs each time, while the status change and the close
// happen only if the session was not already disconnected. The stored token config is kept, but
// the reconnection methods return early while m_disconnected is set.
void TelnyxClient::disconnect() {
    invalidateConnectionGeneration();
    m_recovery.cancelAll();
    m_connectivityWatch.stop();
    m_socketWiring.resetFailures();
    m_requeryGateway = false;
    m_gateway.stopWaiting();
    m_gateway.reset();
    m_pushAnswer.take();
    m_pushMetaData.reset();
    clearPushMetaData();
    if (m_disconnected) {
        return;
    }
    // Set before the status callback and the close, so that whatever they trigger finds the
    // session ended: late frames are dropped and no reconnection starts.
    m_disconnected = true;
    m_connected = false;
    m_registered = false;
    recomputeStatus();
    m_socket.close();
}

// ---- push metadata ------------------------------------------------------------------------------

void TelnyxClient::setPushMetaData(const Json& payload, bool isAnswer, bool isDecline) {
    // The object check comes first because value() throws its own type error on any other kind of
    // JSON.
    const Json metadataText = payload.is_object() ? payload.value("metadata", Json()) : Json();
    // With exceptions off, malformed text yields a discarded value, so each kind of bad input ends
    // in the one exception below. Text such as "[1]" parses but is refused too, since it is not an
    // object.
    Json metadata = metadataText.is_string() ? Json::parse(metadataText.get<std::string>(), nullptr, false)
                                             : Json(Json::value_t::discarded);
    if (metadata.is_discarded() || !metadata.is_object()) {
        throw std::invalid_argument("The push metadata is not the JSON text of an object");
    }
    // Written after parsing, so the caller's flags win over keys of the same name in the push.
    metadata["isAnswer"] = isAnswer;
    metadata["isDecline"] = isDecline;
    PreferencesStorage::saveMetadata(QString::fromStdString(metadata.dump()));
}

// Being static, the coroutine holds no client and can finish after one has been destroyed.
QCoro::Task<std::optional<Json>> TelnyxClient::getPushData() {
    QCoro::Task<std::optional<Json>> reading = PreferencesStorage::getMetaData();
    co_return co_await reading;
}

// Touches only the preferences; a caller that is done with a push also resets m_pushMetaData.
void TelnyxClient::clearPushMetaData() {
    PreferencesStorage::saveMetadata(QString());
}

// ---- reconnection -------------------------------------------------------------------------------

void TelnyxClient::attemptReconnection() {
    if (m_disconnected) {
        return;
    }
    // Taken before the status callback, in which the application may disconnect or connect anew;
    // the timer below then still belongs to the connection that asked for it.
    const quint64 generation = m_connectionTimers.generation();
    setConnectionStatus(ConnectionStatus::reconnecting);
    if (m_gateway.retryCount() >= GatewayRegistration::kMaxRetries) {
        reportError(-32004, QStringLiteral("Maximum reconnection attempts reached"));
        return;
    }
    // This wait is not capped and comes on top of the one in reconnectToSocket: with a retry count
    // of 2 it is 2 s here and 2 s there, so the new connection starts after about 4 s.
    m_connectionTimers.schedule(backoff(m_gateway.retryCount()), [this] {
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
    const quint64 generation = m_connectionTimers.generation();
    setConnectionStatus(ConnectionStatus::reconnecting);
    m_isReconnecting = true;
    // Matters when no connection follows, for instance without a stored config: the mark would
    // otherwise stay set and network changes would go on being ignored.
    m_connectionTimers.schedule(kReconnectingMark, [this] { m_isReconnecting = false; }, generation);
    m_socket.close();
    // The wait grows with the failures in a row but never past 2 s, so that a link that comes back is
    // in use again within about two seconds while calls wait for it.
    const int failures = std::min(std::max(m_gateway.retryCount(), m_socketWiring.failuresInARow()), kMaxReconnectionBackoffStep);
    // Up to one failure waits 1 s; two or more wait 2 s.
    m_connectionTimers.schedule(backoff(failures), [this] {
        if (!m_storedTokenConfig) {
            reportError(-32004, QStringLiteral("No stored configuration available for socket reconnection"));
            return;
        }
        connectWithToken(*m_storedTokenConfig);
    }, generation);
}

void TelnyxClient::setConnectivityClient(ConnectivityClient* connectivity) { m_connectivityWatch.setMonitor(connectivity); }

void TelnyxClient::onConnectivityChanged(const QStringList& kinds) {
    if (m_disconnected) {
        return;
    }
    // Asked even while a reconnection is under way, so that the watch keeps up with the network
    // although the result is then ignored. No value means there is nothing to act on.
    const std::optional<bool> networkUp = m_connectivityWatch.observe(kinds);
    if (!networkUp || m_isReconnecting) {
        return;
    }
    if (*networkUp) {
        handleNetworkReconnection();
    } else {
        handleNetworkLost();
    }
}

// Called while the client is still being constructed, to initialise m_recovery. The hooks
// therefore capture only the client and read its members when they run, which also makes the
// time-out follow the latest stored config.
CallRecovery::Hooks TelnyxClient::recoveryHooks() {
    return {.timeout =
                [this] {
                    return m_storedTokenConfig ? m_storedTokenConfig->reconnectionTimeoutOrDefault()
                                               : Config().reconnectionTimeoutOrDefault();
                },
            .disconnected = [this] { return m_disconnected; },
            .retire = [this](std::unique_ptr<Timer>& timer) { retireTimer(timer); }};
}

void TelnyxClient::handleNetworkLost() {
    // Leaves m_registered alone, so that the next connectWithToken knows to ask the gateway again.
    setConnected(false);
    m_recovery.dropActiveCalls();
}

void TelnyxClient::handleNetworkReconnection() {
    // Only schedules the new connection, at least a second ahead, so the dropped calls are marked
    // before it opens.
    reconnectToSocket();
    m_recovery.markDroppedCallsReconnecting(NetworkReason::networkSwitch);
}

void TelnyxClient::cancelReconnectionTimer(const QString& callId) { m_recovery.cancel(callId); }

void TelnyxClient::onCallStateChangedToActive(const std::optional<QString>& callId) {
    if (callId) {
        cancelReconnectionTimer(*callId);
    }
}

// ---- the socket and its frames ------------------------------------------------------------------

void TelnyxClient::onMessage(const QString& data) {
    // Frames can still arrive from a socket that is closing; after disconnect they must not revive
    // any state.
    if (!m_disconnected) {
        m_frames.read(data);
    }
}

void TelnyxClient::onSocketOpened() {
    m_disconnected = false;
    setConnected(true);
}

void TelnyxClient::onSocketLost() {
    handleNetworkLost();
    reconnectToSocket();
}

void TelnyxClient::onSocketGivenUp() {
    // Ends the registration too, so a later connectWithToken starts as a first connection, without
    // asking the gateway again.
    m_registered = false;
    recomputeStatus();
    reportError(-32004, QStringLiteral("Maximum reconnection attempts reached"));
}

void TelnyxClient::onRequest(const Json& frame) {
    const ReceivedMessage message = ReceivedMessage::fromJson(frame);
    // Held so that the URL of the next connection can carry it. The value comes from the server,
    // hence the check for line breaks first.
    if (message.voiceSdkId) {
        if (isSafeHeaderValue(*message.voiceSdkId)) {
            PushMetaData metaData;
            metaData.voiceSdkId = message.voiceSdkId;
            m_pushMetaData = std::move(metaData);
        } else {
            log(LogLevel::warning, QStringLiteral("Refused a voice SDK id holding a line break"));
        }
    }
    // A frame without a method becomes an empty string, matches no branch and is dropped.
    const QString method = message.method.value_or(QString());
    // The exact names must be tested before the "telnyx_rtc." prefix below, which would otherwise
    // hand pings and ready messages to the call request handler. The pong repeats the ping's id.
    if (method == QLatin1String("telnyx_rtc.ping")) {
        m_socket.send(PongMessage(message.id, m_sessionId).encode());
    } else if (method == QLatin1String("telnyx_rtc.clientReady")) {
        handleClientReady(message);
    } else if (method == QLatin1String("ai_conversation")) {
        // Applied before delivery, so that a callback reading transcript() already finds this
        // message's effect.
        if (message.aiConversationParams) {
            m_transcript.apply(*message.aiConversationParams);
        }
        deliver(method, message);
    } else if (method.startsWith(QLatin1String("telnyx_rtc."))) {
        m_callRequests.handle(method, message, frame);
    }
}

// ---- gateway registration -----------------------------------------------------------------------

void TelnyxClient::handleClientReady(const ReceivedMessage& message) {
    // Cleared as it is used, so one reconnection asks the gateway once, however many ready
    // messages follow.
    if (m_requeryGateway) {
        m_requeryGateway = false;
        m_socket.send(GatewayRequestMessage().encode());
    }
    m_gateway.onClientReady(message);
}

void TelnyxClient::onReadyAgain(const ReceivedMessage& clientReady) {
    // Calls with live media resume before the application is told that the session is ready.
    m_recovery.resumeCallsWithLiveMedia();
    deliver(QStringLiteral("telnyx_rtc.clientReady"), clientReady);
}

void TelnyxClient::onGatewayRegistered(const StateParams& state, const std::optional<QString>& jsonrpc) {
    m_latencyTracker.completeRegistrationTracking();
    m_callReportId = state.callReportId;
    // Built here because the application expects a ready event: it is delivered as clientReady,
    // while the message inside names gatewayState and carries the gateway's parameters.
    ReceivedMessage ready;
    ready.jsonrpc = jsonrpc;
    ready.method = QStringLiteral("telnyx_rtc.gatewayState");
    ready.stateParams = state;
    deliver(QStringLiteral("telnyx_rtc.clientReady"), ready);
    m_registered = true;
    recomputeStatus();
    // Asks for the pushed call only now that the gateway is registered. Clearing the flag and the
    // metadata keeps a later registration from attaching for the same push again.
    if (m_attachAfterRegistration) {
        m_socket.send(AttachCallMessage().encode());
        m_attachAfterRegistration = false;
        m_pushMetaData.reset();
        clearPushMetaData();
    }
}

// ---- calls --------------------------------------------------------------------------------------

std::shared_ptr<Call> TelnyxClient::createCall() {
    auto call = std::make_shared<Call>(*this, m_socket, m_sessionId);
    call->callHandler.onCallStateChanged = [this](CallState state) {
        log(LogLevel::debug, QStringLiteral("Call state changed to %1").arg(static_cast<int>(state)));
    };
    m_calls.setCurrent(call);
    return call;
}

std::shared_ptr<Call> TelnyxClient::call() {
    return m_calls.current() ? m_calls.current() : createCall();
}

std::shared_ptr<Call> TelnyxClient::getCallOrNull(const QString& callId) const { return m_calls.find(callId); }

void TelnyxClient::updateCall(const std::shared_ptr<Call>& call) { m_calls.store(call); }

std::map<QString, std::shared_ptr<Call>> TelnyxClient::activeCalls() const { return m_calls.active(); }

void TelnyxClient::onLocalHangUp(const Call& call) {
    // Copied first, since the steps below let go of the client's hold on the call. A call without
    // an id is handled under an empty one.
    const QString callId = call.callId.value_or(QString());
    m_calls.releaseCurrent(call);
    // Used for its effect alone: the call has ended, and its reconnection time-out must not fire
    // afterwards.
    onCallStateChangedToActive(callId);
    m_calls.forget(callId);
    m_callRequests.forgetCall(callId);
    m_latencyTracker.cancelCallTracking(callId);
    m_calls.manager().endCurrentAndUnholdLast(callId);
    // This hang-up did not come from a server message, so a bye is made up for the application; it
    // carries the method and no call details.
    ReceivedMessage bye;
    bye.method = QStringLiteral("telnyx_rtc.bye");
    deliver(QStringLiteral("telnyx_rtc.bye"), bye);
}

std::unique_ptr<MediaPeer> TelnyxClient::makePeer(bool debug, bool useTrickleIce, const std::optional<AudioConstraints>& audio) {
    // Without a factory the caller gets a null peer and has to go on without media.
    if (!m_mediaPeerFactory) {
        log(LogLevel::warning, QStringLiteral("No media peer available for the call"));
        return nullptr;
    }
    // Either the call's own debug flag or that of the last token login turns debugging on.
    return m_mediaPeerFactory(m_socket,
                              MediaPeerSettings{m_sessionId, debug || m_debug, useTrickleIce, audio, m_serverConfiguration.iceServers});
}

// The push has served its purpose, so neither the held nor the stored copy may influence a later
// connection.
void TelnyxClient::onInviteAnswered() {
    m_pushMetaData.reset();
    clearPushMetaData();
}

std::shared_ptr<Call> TelnyxClient::newInvite(const QString& callerName, const QString& callerNumber,
                                              const QString& destinationNumber, const QString& clientState,
                                              const AudioConstraints& audioConstraints) {
    return m_setup.place(m_sessionId, callerName, callerNumber, destinationNumber, clientState, audioConstraints);
}

std::shared_ptr<Call> TelnyxClient::acceptCall(const IncomingInviteParams& invite, const QString& callerName,
                                               const QString& callerNumber, const QString& clientState,
                                               const AcceptCallOptions& options) {
    return m_setup.answer(invite, callerName, callerNumber, clientState, options);
}

void TelnyxClient::rejectCall(const QString& callId) {
    // This shared pointer keeps the call alive through endCall, during which the client may drop
    // its own references.
    const std::shared_ptr<Call> call = getCallOrNull(callId);
    if (!call) {
        log(LogLevel::warning, QStringLiteral("No call to reject with id ") + callId);
        return;
    }
    call->endCall();
    m_calls.manager().unregisterCall(callId);
}

// Closes the media and removes the call from the manager; unlike onLocalHangUp, it delivers no bye
// to the application.
void TelnyxClient::retireCall(Call& call) {
    if (call.peer) {
        call.peer->closeSession();
    }
    m_calls.manager().unregisterCall(call.callId.value_or(QString()));
}

// ---- application side ---------------------------------------------------------------------------

void TelnyxClient::deliver(const QString& socketMethod, const ReceivedMessage& message) {
    // An application may leave the callback empty, and calling an empty std::function throws.
    if (onSocketMessageReceived) {
        onSocketMessageReceived(TelnyxMessage{socketMethod, message});
    }
}

void TelnyxClient::reportError(qint64 code, const QString& message) {
    // Logged first, so the error leaves a trace even when no error callback is set.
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
    // The connection outranks the registration: after a lost socket m_registered may still be
    // true, yet the status is disconnected. Reconnecting is set separately and lasts until the
    // next recomputation.
    setConnectionStatus(!m_connected  ? ConnectionStatus::disconnected
                        : m_registered ? ConnectionStatus::clientReady
                                       : ConnectionStatus::connected);
}

void TelnyxClient::setConnectionStatus(ConnectionStatus status) {
    if (status == m_connectionStatus) {
        return;
    }
    // Stored before the callback runs, so that the application reads the new status from
    // connectionStatus() and a nested change is compared with the right value.
    m_connectionStatus = status;
    if (onConnectionStatusChanged) {
        onConnectionStatusChanged(status);
    }
}

}  // namespace zelmo::ringlane
