#include "features/softphone/application/softphone_controller.h"

#include "core/errors/app_failure.h"
#include "core/notifications/push_notification_service.h"
#include "core/utils/phone/phone.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/call_log_finalizer.h"
#include "features/softphone/application/call_presence.h"
#include "features/softphone/application/call_tone_player.h"
#include "features/softphone/application/softphone_audio_devices.h"
#include "features/softphone/data/softphone_repository.h"
#include "features/softphone/domain/invite_numbers.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "platform/remote_audio_sink.h"
#include "platform/webrtc_client.h"
#include "ringlane/peer/media_peer_factory.h"
#include "ringlane/telnyx_client.h"
#include "ringlane/utils/detached_task.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/assets_folder_provider.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/connectivity_client_provider.h"
#include "shared/providers/preferences_store_provider.h"
#include "shared/providers/push_service_provider.h"
#include "shared/providers/telephony_server_provider.h"
#include "shared/providers/webrtc_client_provider.h"

#include <QDebug>
#include <QUuid>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace zelmo {

using ringlane::CallState;
using namespace std::chrono_literals;

namespace {

const QString kNoCredential =
    QStringLiteral("No softphone credential has been provisioned for you. Ask a super admin to provision one.");
const QString kMicrophoneBlocked =
    QStringLiteral("Microphone access was blocked. Allow it in your browser settings, then reconnect.");
const QString kNoMicrophone = QStringLiteral("No microphone was found. Plug in a headset and try again.");
const QString kCredentialRejected =
    QStringLiteral("The softphone credential was rejected. Ask a super admin to re-provision it.");
const QString kConnectionLost = QStringLiteral("Lost connection to the telephony gateway. Reconnecting.");
const QString kAlreadyOnCall = QStringLiteral("You are already on a call.");
const QString kNotRegistered = QStringLiteral("The softphone is not registered yet. Wait for it to connect.");
const QString kNotDialable = QStringLiteral("That does not look like a dialable number.");
const QString kNoAudioTrack = QStringLiteral("The selected microphone did not provide an audio track.");

const QString kNoiseModeKey = QStringLiteral("calling.noise_mode");
const QString kEchoCancellationKey = QStringLiteral("calling.echo_cancellation");
const QString kAutoGainControlKey = QStringLiteral("calling.auto_gain_control");

constexpr auto kRefreshMargin = 120s;
constexpr auto kShortRefresh = 30s;
constexpr auto kSocketRetry = 5s;
constexpr qint64 kCallNotFound = 404;
constexpr auto kNoAnswerLimit = 90s;
constexpr auto kRingLimit = 60s;
constexpr auto kLivenessInterval = 750ms;
constexpr auto kActivationInterval = 100ms;
constexpr int kActivationAttempts = 50;

bool isTerminalStatus(const QString& status) {
    static const QSet<QString> terminal{QStringLiteral("completed"), QStringLiteral("busy"), QStringLiteral("no_answer"),
                                        QStringLiteral("failed"),    QStringLiteral("canceled"), QStringLiteral("rejected"),
                                        QStringLiteral("declined"),  QStringLiteral("missed"),   QStringLiteral("ended")};
    return terminal.contains(status);
}

// What ends a call for the softphone. A call dropped by a lost network is not ended: the telephony
// client recovers it, or ends it itself when its time-out runs out.
bool endsCall(CallState state) { return state == CallState::done || state == CallState::error; }

bool isDeadConnectionState(const QString& state) {
    return state == QLatin1String("closed") || state == QLatin1String("failed");
}

// The client state our calls carry: {"client_call_id":"<id>"}, without spaces.
QString clientStateFor(const QString& clientCallId) {
    Json state = Json::object();
    state["client_call_id"] = clientCallId.toStdString();
    return QString::fromStdString(state.dump());
}

QString trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

QCoro::Task<> enableAudio(std::shared_ptr<RtcMediaStream> stream, bool fullVolume) {
    for (const RtcMediaStream::Track& track : stream->audioTracks()) {
        QCoro::Task<> enabling = track->setEnabled(true);
        co_await std::move(enabling);
        if (fullVolume) {
            QCoro::Task<> volume = track->setVolume(1.0);
            co_await std::move(volume);
        }
    }
}

// Waits for a change of audio device, a failure thrown on as an AppFailure.
QCoro::Task<> deviceChange(QCoro::Task<> change) {
    try {
        co_await std::move(change);
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
}

void detach(QCoro::Task<> task, const char* what) { ringlane::runDetached(std::move(task), QString::fromLatin1(what)); }

}  // namespace

// Wraps a callback handed to the telephony client, a call, a timer or a watch: it does nothing once the
// controller is gone or disposed.
template <class F>
auto SoftphoneController::guarded(F work) {
    return [weak = std::weak_ptr<const state::NotifierBase>(keepAlive()), work = std::move(work)](auto&&... args) {
        const std::shared_ptr<const state::NotifierBase> self = weak.lock();
        if (self && self->isMounted()) {
            work(std::forward<decltype(args)>(args)...);
        }
    };
}

// Screens may read the device choices of a controller that was never built (a test's fake).
SoftphoneController::SoftphoneController()
    : m_devices(std::make_unique<SoftphoneAudioDevices>(nullptr, Clock::system())), m_presence(std::make_unique<CallPresence>()) {}

SoftphoneController::~SoftphoneController() = default;

// ---------------------------------------------------------------------------------------------------
// Registration

SoftphoneState SoftphoneController::build(state::Ref& ref) {
    m_clock = ref.read(appClockProvider);
    m_devices = std::make_unique<SoftphoneAudioDevices>(ref.read(webRtcClientProvider), clock());
    if (!m_callLogs) {
        m_callLogs = std::make_unique<CallLogFinalizer>(clock());
    }
    m_push = ref.read(pushServiceProvider);
    m_preferences = ref.read(preferencesStoreProvider);
    m_server = ref.read(telephonyServerProvider);
    m_connectivity = ref.read(connectivityClientProvider);
    if (!m_tones) {
        m_tones = std::make_unique<CallTonePlayer>(ref.read(audioPlayerFactoryProvider), ref.read(assetsFolderProvider), clock(),
                                                   [this] { return isMounted() && _shouldPlayCallTone(); });
    }
    ref.onDispose([this] { dispose(); });
    if (m_push) {
        m_pushTokenSubscription =
            QObject::connect(m_push, &PushNotificationService::tokenChanged, &m_eventContext, [this](const auto&) {
                if (isMounted() && !state().hasCall() && profile()) {
                    registerSoftphone();
                }
            });
        m_pushActionSubscription =
            QObject::connect(m_push, &PushNotificationService::callActionTaken, &m_eventContext, [this](const auto&) {
                if (isMounted() && profile()) {
                    registerFromPush();
                }
            });
    }
    ref.listen(sessionControllerProvider,
               [this](const std::optional<SessionState>& previous, const SessionState& next) { onSessionChanged(previous, next); });
    ref.listen(currentProfileProvider,
               [this](const std::optional<std::optional<Profile>>& previous, const std::optional<Profile>& next) {
                   onProfileChanged(previous, next);
               });
    return SoftphoneState().copyWith(_loadAudioPreferences());
}

QCoro::Task<> SoftphoneController::connect() {
    const auto alive = keepAlive();
    QCoro::Task<bool> flight = _connecting.run([this]() -> QCoro::Task<bool> {
        QCoro::Task<> registering = registerSoftphone();
        co_await std::move(registering);
        co_return true;
    });
    co_await std::move(flight);
}

QCoro::Task<> SoftphoneController::registerSoftphone() {
    const auto alive = keepAlive();
    const std::optional<Profile> signedIn = profile();
    if (!signedIn) {
        co_return;
    }
    if (m_push && m_push->takePendingCallAction()) {
        QCoro::Task<> pushed = registerFromPush();
        co_await std::move(pushed);
        co_return;
    }
    if (!signedIn->hasSoftphone()) {
        update({.status = SoftphoneStatus::failed, .errorMessage = kNoCredential});
        co_return;
    }
    update({.status = SoftphoneStatus::requestingMic, .clearError = true});
    QCoro::Task<bool> probing = probeMicrophone();
    const bool microphone = co_await std::move(probing);
    if (!isMounted() || !microphone) {
        co_return;
    }
    update({.status = SoftphoneStatus::connecting});
    QCoro::Task<> connecting = startClient(
        [](ringlane::TelnyxClient& client, const ringlane::TokenConfig& config) { client.connectWithToken(config); });
    co_await std::move(connecting);
}

QCoro::Task<> SoftphoneController::startClient(ClientStart start) {
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = repository();
        QCoro::Task<WebrtcCredentials> minting = backend->mintToken();
        const WebrtcCredentials credentials = co_await std::move(minting);
        if (!isMounted()) {
            co_return;
        }
        replaceClient(makeClient());
        start(*m_client, tokenConfig(credentials));
        publishRegistration(credentials);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && isMounted()) {
        update({.status = SoftphoneStatus::failed, .errorMessage = AppFailure::from(failure).message()});
    }
}

QCoro::Task<> SoftphoneController::registerFromPush() {
    const auto alive = keepAlive();
    const std::optional<Profile> signedIn = profile();
    if (!signedIn || !signedIn->hasSoftphone()) {
        co_return;
    }
    std::optional<ringlane::PushMetaData> push;
    try {
        QCoro::Task<std::optional<Json>> reading = ringlane::TelnyxClient::getPushData();
        const std::optional<Json> stored = co_await std::move(reading);
        if (stored && stored->is_object()) {
            push = ringlane::PushMetaData::fromJson(*stored);
        }
    } catch (...) {
        // Unreadable metadata is no metadata.
    }
    if (!isMounted() || !push || trimmed(push->voiceSdkId).isEmpty()) {
        co_return;
    }
    update({.status = SoftphoneStatus::connecting, .clearError = true});
    QCoro::Task<> connecting =
        startClient([push = *push](ringlane::TelnyxClient& client, const ringlane::TokenConfig& config) {
            client.handlePushNotification(push, config);
        });
    co_await std::move(connecting);
}

QCoro::Task<bool> SoftphoneController::probeMicrophone() {
    const auto alive = keepAlive();
    QString problem;
    try {
        QCoro::Task<> capturing =
            m_devices->captureAndRelease(MicrophoneConstraints::forCapture(state(), m_devices->selectedInputId()));
        co_await std::move(capturing);
        co_return true;
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what()).toLower();
    } catch (...) {
        problem = QStringLiteral("unknown");
    }
    if (isMounted()) {
        const bool blocked = problem.contains(QLatin1String("notallowed")) || problem.contains(QLatin1String("permission")) ||
                             problem.contains(QLatin1String("denied"));
        update({.status = SoftphoneStatus::micDenied, .errorMessage = blocked ? kMicrophoneBlocked : kNoMicrophone});
    }
    co_return false;
}

ringlane::TokenConfig SoftphoneController::tokenConfig(const WebrtcCredentials& credentials) const {
    ringlane::TokenConfig config;
    config.pushDeviceToken = m_push ? m_push->currentToken() : std::nullopt;
    config.callerName = credentials.callerIdName;
    config.callerNumber = credentials.callerIdNumber.value_or(QString());
    config.loginToken = credentials.token;
    config.autoReconnect = true;
    return config;
}

std::unique_ptr<ringlane::TelnyxClient> SoftphoneController::makeClient() {
    auto client = std::make_unique<ringlane::TelnyxClient>(m_server.value_or(ringlane::TxServerConfiguration::production()),
                                                           clock());
    if (WebRtcClient* engine = m_devices->engine()) {
        client->setMediaPeerFactory(ringlane::makeMediaPeerFactory(*engine, *client, clock()));
    }
    const ringlane::TelnyxClient* raw = client.get();
    client->onSocketMessageReceived = guarded([this, raw](const ringlane::TelnyxMessage& message) { onSocketMessage(raw, message); });
    client->onSocketErrorReceived = guarded([this, raw](const ringlane::TelnyxSocketError& error) { onSocketError(raw, error); });
    client->onConnectionStatusChanged = guarded([this, raw](ringlane::ConnectionStatus status) { onConnectionStatus(raw, status); });
    // A lost network drops the calls in progress at once, and any link that comes back reconnects.
    client->setConnectivityClient(m_connectivity);
    return client;
}

void SoftphoneController::replaceClient(std::unique_ptr<ringlane::TelnyxClient> client) {
    if (m_client) {
        // Ended on purpose: its disconnect is no loss to show.
        m_client->onConnectionStatusChanged = nullptr;
        m_client->disconnect();
        // Deleted on the event loop: a replaced client may be inside one of its own callbacks.
        later([retired = std::shared_ptr<ringlane::TelnyxClient>(std::move(m_client))] {});
    }
    m_client = std::move(client);
}

void SoftphoneController::publishRegistration(const WebrtcCredentials& credentials) {
    update({.status = SoftphoneStatus::registering,
            .callerIdNumber = credentials.callerIdNumber,
            .canReceiveInbound = credentials.canReceiveInbound,
            .tokenExpiresAt = clock().now().toLocalTime().addSecs(credentials.expiresIn),
            .clearError = true,
            .clearCallerId = !credentials.callerIdNumber});
    scheduleTokenRefresh(credentials.expiresIn);
}

void SoftphoneController::scheduleTokenRefresh(qint64 lifetimeSeconds) {
    const std::chrono::seconds lifetime(lifetimeSeconds);
    const auto delay = lifetime > kRefreshMargin ? lifetime - kRefreshMargin : std::chrono::seconds(kShortRefresh);
    _tokenRefreshTimer = clock().singleShot(delay, guarded([this] { onTokenRefreshDue(); }));
}

void SoftphoneController::onTokenRefreshDue() {
    // A refresh that falls while the client recovers its connection waits for it, as for a call.
    if (state().hasCall() || state().status() == SoftphoneStatus::reconnecting) {
        scheduleTokenRefresh(kRefreshMargin.count());
    } else if (state().status() == SoftphoneStatus::registered) {
        registerSoftphone();
    }
}

void SoftphoneController::onSocketMessage(const ringlane::TelnyxClient* client, const ringlane::TelnyxMessage& message) {
    if (client != m_client.get()) {
        return;  // a replaced client's late report
    }
    const QString& method = message.socketMethod;
    if (method == QLatin1String("telnyx_rtc.clientReady")) {
        update({.status = SoftphoneStatus::registered, .clearError = true});
    } else if (method == QLatin1String("telnyx_rtc.invite")) {
        if (message.message.inviteParams) {
            _onIncomingInvite(*message.message.inviteParams);
        }
    } else if (method == QLatin1String("telnyx_rtc.answer")) {
        _onAnswered();
    } else if (method == QLatin1String("telnyx_rtc.bye")) {
        _onRemoteBye(message.message.byeParams ? message.message.byeParams->callID : std::nullopt);
    } else if (method == QLatin1String("telnyx_rtc.ringing")) {
        onRinging();
    }
}

void SoftphoneController::onConnectionStatus(const ringlane::TelnyxClient* client, ringlane::ConnectionStatus status) {
    const bool lost = status == ringlane::ConnectionStatus::disconnected || status == ringlane::ConnectionStatus::reconnecting;
    if (client != m_client.get() || !lost) {
        return;
    }
    // The registered session lost its link (the network went, or the socket stopped answering) and the
    // client gets it back; "telnyx_rtc.clientReady" ends this, a reported give-up fails it.
    const SoftphoneStatus current = state().status();
    if (current == SoftphoneStatus::registered || current == SoftphoneStatus::reconnecting) {
        update({.status = SoftphoneStatus::reconnecting});
    }
}

void SoftphoneController::onSocketError(const ringlane::TelnyxClient* client, const ringlane::TelnyxSocketError& error) {
    if (client != m_client.get()) {
        return;
    }
    // A request naming a call the client no longer holds (typically the far end's bye crossing our own
    // hang-up after a terminal call-log status) says nothing about the registration: tearing it down
    // would end a live call and leave the softphone unregistered for the next dial.
    if (error.code == kCallNotFound) {
        qDebug().noquote() << QStringLiteral("Ignored a signalling message about a call that is already gone");
        return;
    }
    _stopIncomingRingtone();
    _incomingRingTimer.reset();
    // Nothing that was up may vanish with its microphone live and its log open: the call ends and is
    // finished, and a ringing invite is turned away, before the state is cleared.
    if (m_call && state().hasCall()) {
        endCurrentCall();
        _finishCall();
    }
    if (const std::optional<ringlane::IncomingInviteParams> invite = std::exchange(_pendingInvite, std::nullopt)) {
        const QString callId = trimmed(invite->callID);
        if (state().incoming() && state().incoming()->callId == callId) {
            closeCallLogOnce(state().incoming()->callLogId, std::nullopt);
        } else {
            m_withdrawnInvites.insert(callId);  // still being registered
        }
        rejectThroughClient(invite->callID.value_or(QString()));
    }
    const QString text = error.message.toLower();
    const bool credentialRejected = text.contains(QLatin1String("auth")) || text.contains(QLatin1String("credential")) ||
                                    text.contains(QLatin1String("unauthorized"));
    update({.status = SoftphoneStatus::failed,
            .errorMessage = credentialRejected ? kCredentialRejected : kConnectionLost,
            .clearCall = true,
            .clearIncoming = true});
    // Neither a call nor an invite is left to watch.
    stopWatchingCallStatus();
    if (credentialRejected) {
        return;
    }
    std::erase_if(m_retryTimers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_retryTimers.push_back(clock().singleShot(kSocketRetry, guarded([this] {
        if (state().status() == SoftphoneStatus::failed && !state().hasCall()) {
            registerSoftphone();
        }
    })));
}

void SoftphoneController::onSessionChanged(const std::optional<SessionState>& previous, const SessionState& next) {
    if (previous && previous->isActive() && !next.isActive()) {
        teardown();
        // The stored audio settings still hold; only the session's part of the state starts over.
        setState(SoftphoneState().copyWith(_loadAudioPreferences()));
    }
}

void SoftphoneController::onProfileChanged(const std::optional<std::optional<Profile>>& previous,
                                           const std::optional<Profile>& next) {
    if (!previous || !*previous || !next || state().hasCall()) {
        return;
    }
    const Profile& before = **previous;
    if (before.assignedNumberId() == next->assignedNumberId() && before.telnyxCredentialId() == next->telnyxCredentialId()) {
        return;
    }
    if (!next->assignedNumberId()) {
        update({.canReceiveInbound = false, .clearCallerId = true});
    }
    registerSoftphone();
}

void SoftphoneController::teardown() {
    _stopIncomingRingtone();
    _tokenRefreshTimer.reset();
    stopWatchingCallStatus();
    _livenessTimer.reset();
    _noAnswerTimer.reset();
    _incomingRingTimer.reset();
    _pendingInvite.reset();
    _activatedCallId.reset();
    if (m_call) {
        endCurrentCall();
        releaseCurrentCall();
    }
    if (m_client) {
        replaceClient(nullptr);
    }
}

void SoftphoneController::dispose() {
    teardown();
    QObject::disconnect(m_pushTokenSubscription);
    QObject::disconnect(m_pushActionSubscription);
    m_tones.reset();
    m_remoteAudio.reset();
}

// ---------------------------------------------------------------------------------------------------
// Outgoing calls

QCoro::Task<> SoftphoneController::dial(QString number, std::optional<QString> fromNumber) {
    const auto alive = keepAlive();
    if (state().hasCall() || m_dialing) {
        throw AppFailure(kAlreadyOnCall);
    }
    if (state().status() != SoftphoneStatus::registered) {
        throw AppFailure(kNotRegistered);
    }
    const std::optional<QString> e164 = Phone::toE164(number);
    if (!e164) {
        throw AppFailure(kNotDialable);
    }
    const std::optional<Profile> signedIn = profile();
    if (!signedIn) {
        co_return;
    }
    m_dialing = true;
    std::exception_ptr failure;
    try {
        QCoro::Task<> placing = placeCall(*e164, fromNumber, *signedIn);
        co_await std::move(placing);
    } catch (...) {
        failure = std::current_exception();
    }
    m_dialing = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> SoftphoneController::placeCall(QString e164, std::optional<QString> fromNumber, Profile signedIn) {
    const auto alive = keepAlive();
    if (_pendingInvite || state().incoming()) {
        // An invite left ringing would keep its caller waiting with no ring limit: it goes to voicemail
        // as the overlay's Decline sends it.
        QCoro::Task<> declining = declineIncoming();
        co_await std::move(declining);
    }
    if (m_tones) {
        m_tones->prepare(CallTone::ringback);  // loads while the backend registers the call
    }
    const QString clientCallId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::optional<QString> callerId = fromNumber ? fromNumber : state().callerIdNumber();
    const std::shared_ptr<SoftphoneRepository> backend = repository();
    QCoro::Task<OutboundIntent> registering = backend->registerOutboundIntent(clientCallId, callerId, e164);
    const OutboundIntent intent = co_await std::move(registering);
    if (!isMounted()) {
        co_return;
    }
    update({.call = ActiveCall({.clientCallId = clientCallId,
                                .callLogId = intent.callLogId,
                                .remoteNumber = e164,
                                .contactName = intent.contactName,
                                .lineNumber = intent.fromNumber,
                                .isIncoming = false,
                                .startedAt = clock().now().toLocalTime(),
                                .state = CallState::connecting}),
            .clearError = true,
            .clearIncoming = true});
    std::exception_ptr failure;
    try {
        if (!m_client) {
            throw std::runtime_error("no telephony client");
        }
        const std::shared_ptr<ringlane::Call> call = m_client->newInvite(
            signedIn.fullName(), intent.fromNumber, e164, clientStateFor(clientCallId), MicrophoneConstraints::forCall(state()));
        _attachCall(call);
        _startIncomingRingtone(CallTone::ringback);
        _noAnswerTimer = clock().singleShot(kNoAnswerLimit, guarded([this, clientCallId] { onNoAnswerLimit(clientCallId); }));
        QCoro::Task<> busy = _setPresenceBusy();
        co_await std::move(busy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (isMounted()) {
        // A call placed before the failure must not keep running unseen.
        // Released before it is ended, so that its end is not finished (closed, presence restored) twice.
        if (m_call && state().call() && state().call()->clientCallId() == clientCallId) {
            const std::shared_ptr<ringlane::Call> placed = m_call;
            _stopIncomingRingtone();
            releaseCurrentCall();
            try {
                placed->endCall();
            } catch (...) {
            }
        }
        update({.clearCall = true});
    }
    if (intent.callLogId) {
        try {
            QCoro::Task<> closing = backend->forceHangup(*intent.callLogId);
            co_await std::move(closing);
        } catch (...) {
        }
    }
    throw AppFailure::from(failure);
}

void SoftphoneController::onRinging() {
    const std::optional<ActiveCall>& call = state().call();
    if (!call || !call->isUp()) {
        return;
    }
    _updateCall({.state = CallState::ringing});
    if (!call->isIncoming() && m_call) {
        _startIncomingRingtone(CallTone::ringback);
    }
}

void SoftphoneController::_onAnswered() {
    _stopIncomingRingtone();
    _noAnswerTimer.reset();
    const std::optional<ActiveCall> call = state().call();
    if (call && call->isUp()) {
        update({.call = call->copyWith({.answeredAt = call->answeredAt().value_or(clock().now().toLocalTime()),
                                        .state = CallState::active}),
                .clearIncoming = true});
    }
}

void SoftphoneController::onNoAnswerLimit(const QString& clientCallId) {
    const std::optional<ActiveCall>& call = state().call();
    if (!call || call->clientCallId() != clientCallId || call->answeredAt()) {
        return;
    }
    endCurrentCall();
    _finishCall();
}

// ---------------------------------------------------------------------------------------------------
// Incoming calls

QCoro::Task<> SoftphoneController::_onIncomingInvite(ringlane::IncomingInviteParams invite) {
    const auto alive = keepAlive();
    const QString callId = trimmed(invite.callID);
    const QString sessionId = trimmed(invite.telnyxSessionId);
    if (callId.isEmpty() || sessionId.isEmpty()) {
        co_return;
    }
    const QString key = sessionId + QLatin1Char(':') + callId;
    if (_seenInvites.contains(key)) {
        co_return;
    }
    _seenInvites.insert(key);
    const bool busy = state().isBusy();
    if (!busy) {
        _pendingInvite = invite;
        _startIncomingRingtone(CallTone::ring);
    }
    const InviteNumbers numbers = InviteNumbers::of(invite, state().callerIdNumber());
    std::optional<InboundInvitation> invitation;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = repository();
        QCoro::Task<InboundInvitation> registering = backend->registerInboundInvitation(
            invite.telnyxCallControlId, callId, numbers.from, invite.telnyxLegId, sessionId, numbers.to);
        invitation = co_await std::move(registering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isMounted()) {
        co_return;
    }
    if (failure) {
        _seenInvites.remove(key);
        m_withdrawnInvites.remove(callId);
        if (!busy) {
            forgetPendingInvite(callId);
        }
        rejectThroughClient(invite.callID.value_or(callId));
        update({.errorMessage = AppFailure::from(failure).message()});
        co_return;
    }
    if (_earlyByeCallIds.remove(callId) || m_withdrawnInvites.remove(callId)) {
        // The caller hung up, or the invite was turned away, while the backend was registering it.
        forgetPendingInvite(callId);
        closeCallLogOnce(invitation->callLogId, std::nullopt);
        co_return;
    }
    if (busy) {
        _sendIncomingToVoicemail(invite.callID.value_or(callId), invitation->callLogId);
        co_return;
    }
    update({.incoming = IncomingCall{.callId = callId,
                                     .sessionId = sessionId,
                                     .callLogId = invitation->callLogId,
                                     .fromNumber = invitation->fromNumber,
                                     .toNumber = numbers.to,
                                     .contactName = invitation->contactName,
                                     .contactId = invitation->contactId,
                                     .receivedAt = clock().now().toLocalTime()},
            .clearError = true});
    _watchCallStatus(invitation->callLogId, true);
    _incomingRingTimer = clock().singleShot(kRingLimit, guarded([this, callId] { onRingLimit(callId); }));
}

void SoftphoneController::onRingLimit(const QString& callId) {
    if (state().incoming() && state().incoming()->callId == callId) {
        declineIncoming();
    }
}

void SoftphoneController::forgetPendingInvite(const QString& callId) {
    if (_pendingInvite && trimmed(_pendingInvite->callID) == callId) {
        _pendingInvite.reset();
        _stopIncomingRingtone();
    }
}

QCoro::Task<> SoftphoneController::acceptIncoming() {
    const auto alive = keepAlive();
    if (!_pendingInvite || !state().incoming()) {
        co_return;
    }
    _stopIncomingRingtone();
    _incomingRingTimer.reset();
    const std::optional<Profile> signedIn = profile();
    if (!signedIn) {
        co_return;
    }
    if (!m_client) {
        throw AppFailure(kNotRegistered);
    }
    const IncomingCall incoming = *state().incoming();
    const QString ourNumber = signedIn->phoneNumber().value_or(state().callerIdNumber().value_or(QString()));
    ringlane::AcceptCallOptions options;
    options.audioConstraints = MicrophoneConstraints::forCall(state());
    options.debug = true;
    options.useTrickleIce = true;
    const std::shared_ptr<ringlane::Call> call =
        m_client->acceptCall(*_pendingInvite, signedIn->fullName(), ourNumber, clientStateFor(incoming.callId), options);
    update({.call = ActiveCall({.clientCallId = incoming.callId,
                                .telnyxCallId = call->callId,
                                .sessionId = incoming.sessionId,
                                .callLogId = incoming.callLogId,
                                .remoteNumber = incoming.fromNumber,
                                .contactName = incoming.contactName,
                                .lineNumber = signedIn->phoneNumber(),
                                .isIncoming = true,
                                .startedAt = incoming.receivedAt,
                                .state = CallState::connecting})});
    _attachCall(call);
    _pendingInvite.reset();
    QCoro::Task<> busy = _setPresenceBusy();
    co_await std::move(busy);
}

QCoro::Task<> SoftphoneController::declineIncoming() {
    const auto alive = keepAlive();
    const std::optional<QString> callId = _pendingInvite ? _pendingInvite->callID : std::nullopt;
    const std::optional<QString> callLogId = state().incoming() ? std::optional(state().incoming()->callLogId) : std::nullopt;
    _stopIncomingRingtone();
    _incomingRingTimer.reset();
    _pendingInvite.reset();
    withdrawIncoming();
    if (!callId) {
        co_return;
    }
    if (!callLogId) {
        m_withdrawnInvites.insert(callId->trimmed());
        rejectThroughClient(*callId);
        co_return;
    }
    QCoro::Task<> voicemail = _sendIncomingToVoicemail(*callId, *callLogId);
    co_await std::move(voicemail);
}

QCoro::Task<> SoftphoneController::_sendIncomingToVoicemail(QString callId, QString callLogId) {
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = repository();
        QCoro::Task<> sending = backend->sendToVoicemail(callLogId);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isMounted()) {
        co_return;
    }
    rejectThroughClient(callId);
    if (failure) {
        closeCallLogOnce(callLogId, std::nullopt);
        update({.errorMessage = AppFailure::from(failure).message()});
    }
}

void SoftphoneController::rejectThroughClient(const QString& callId) {
    if (!m_client) {
        return;
    }
    try {
        m_client->rejectCall(callId);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------------
// Call lifetime

void SoftphoneController::_attachCall(const std::shared_ptr<ringlane::Call>& call) {
    m_call = call;
    _updateCall({.telnyxCallId = call->callId});
    if (state().call() && state().call()->callLogId()) {
        _watchCallStatus(*state().call()->callLogId(), false);
    }
    const std::weak_ptr<ringlane::Call> weakCall = call;
    if (call->peer) {
        call->peer->onLocalStream = guarded([this, weakCall](const std::shared_ptr<RtcMediaStream>& stream) {
            if (weakCall.lock() == m_call && m_call) {
                onLocalStream(stream);
            }
        });
    }
    detach(_activateSdkMicrophone(call), "Softphone :: microphone activation");
    if (call->peer) {
        call->peer->onRemoteStream =
            guarded([this, weakCall](const ringlane::MediaSession&, const std::shared_ptr<RtcMediaStream>& stream) {
                if (const std::shared_ptr<ringlane::Call> current = weakCall.lock(); current && current == m_call) {
                    onRemoteStream(current, stream);
                }
            });
    }
    call->callHandler.onCallStateChanged = guarded([this, weakCall](CallState reported) {
        if (const std::shared_ptr<ringlane::Call> current = weakCall.lock()) {
            onCallStateChanged(current, reported);
        }
    });
    _watchCallLiveness(call);
}

void SoftphoneController::onLocalStream(const std::shared_ptr<RtcMediaStream>& stream) {
    if (stream->audioTracks().empty()) {
        update({.errorMessage = kNoAudioTrack});
        return;
    }
    detach(enableAudio(stream, false), "Softphone :: enabling the microphone");
    _updateCall({.isMuted = false});
}

void SoftphoneController::onRemoteStream(const std::shared_ptr<ringlane::Call>& call,
                                         const std::shared_ptr<RtcMediaStream>& stream) {
    if (stream->audioTracks().empty()) {
        return;
    }
    _stopIncomingRingtone();
    call->stopAudio();
    detach(enableAudio(stream, false), "Softphone :: enabling remote audio");
    detach(_attachRemoteAudio(stream), "Softphone :: remote audio");
}

QCoro::Task<> SoftphoneController::_activateSdkMicrophone(std::shared_ptr<ringlane::Call> call) {
    const auto alive = keepAlive();
    if (_activatedCallId && _activatedCallId == call->callId) {
        co_return;
    }
    for (int attempt = 0; attempt < kActivationAttempts; ++attempt) {
        if (!isMounted() || call != m_call || !state().call()) {
            co_return;
        }
        QCoro::Task<bool> enabling = enableMicrophoneTracks(call);
        const bool enabled = co_await std::move(enabling);
        if (!isMounted() || call != m_call || !state().call()) {
            co_return;
        }
        if (enabled) {
            _activatedCallId = call->callId;
            _updateCall({.isMuted = false});
            co_return;
        }
        QCoro::Task<> waiting = clock().sleep(kActivationInterval);
        co_await std::move(waiting);
    }
    if (isMounted() && call == m_call && state().call()) {
        _activatedCallId = call->callId;
        update({.clearError = true});
        _updateCall({.isMuted = false});
    }
}

QCoro::Task<bool> SoftphoneController::enableMicrophoneTracks(std::shared_ptr<ringlane::Call> call) {
    const std::shared_ptr<ringlane::MediaPeer> peer = call->peer;
    const std::shared_ptr<RtcPeerConnection> connection = peer ? peer->peerConnection() : nullptr;
    if (!connection) {
        co_return false;
    }
    int enabled = 0;
    try {
        peer->setMuteState();
        // On the desktop a local track that is enabled is an unmuted microphone: there is no separate
        // platform mute, and the connection sends exactly its local streams.
        const std::vector<std::shared_ptr<RtcMediaStream>> streams = connection->localStreams();
        for (const std::shared_ptr<RtcMediaStream>& stream : streams) {
            for (const RtcMediaStream::Track& track : stream->audioTracks()) {
                QCoro::Task<> enabling = track->setEnabled(true);
                co_await std::move(enabling);
                ++enabled;
            }
        }
    } catch (...) {
    }
    co_return enabled > 0;
}

QCoro::Task<> SoftphoneController::_attachRemoteAudio(std::shared_ptr<RtcMediaStream> stream) {
    const auto alive = keepAlive();
    QString problem;
    try {
        if (!m_devices->engine()) {
            throw std::runtime_error("no media engine");
        }
        if (!m_remoteAudio) {
            m_remoteAudio = std::make_unique<RemoteAudioSink>(*m_devices->engine());
        }
        _attachedStreamId = stream->id();
        QCoro::Task<> attaching = m_remoteAudio->setSource(stream);
        co_await std::move(attaching);
        const std::optional<QString>& output = m_devices->selectedOutputId();
        if (isMounted() && m_remoteAudio && output && !output->isEmpty()) {
            QCoro::Task<> routing = m_remoteAudio->routeTo(*output);
            co_await std::move(routing);
        }
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what());
    }
    if (!problem.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Unable to attach Windows remote audio: ") + problem;
    }
}

void SoftphoneController::onCallStateChanged(const std::shared_ptr<ringlane::Call>& call, CallState reported) {
    if (call != m_call) {
        return;  // a released call's late report
    }
    const std::optional<ActiveCall> current = state().call();
    // Media may come up before the far end answers; only the answer makes an outgoing call active.
    const bool earlyMedia = reported == CallState::active && current && !current->isIncoming() && !current->answeredAt();
    // A call the network dropped is shown as recovering, not as ended: "dropped" in the state is a
    // finished call.
    CallState shown = earlyMedia ? CallState::ringing : reported;
    if (reported == CallState::dropped) {
        shown = CallState::reconnecting;
    }
    // An accepted incoming call is answered once its media is up.
    const bool answered = reported == CallState::active && current && current->isIncoming() && !current->answeredAt();
    if (answered) {
        _updateCall({.answeredAt = clock().now().toLocalTime(), .state = shown});
    } else {
        _updateCall({.state = shown});
    }
    if (reported == CallState::active && current && current->isIncoming() && current->isUp() && state().incoming()) {
        update({.clearIncoming = true});
    }
    if (endsCall(reported)) {
        _finishCall();
    }
}

void SoftphoneController::_watchCallLiveness(const std::shared_ptr<ringlane::Call>& call) {
    const std::weak_ptr<ringlane::Call> weakCall = call;
    _livenessTimer = clock().periodic(kLivenessInterval, guarded([this, weakCall] {
        if (const std::shared_ptr<ringlane::Call> current = weakCall.lock()) {
            checkLiveness(current);
        } else {
            _livenessTimer.reset();
        }
    }));
}

void SoftphoneController::checkLiveness(const std::shared_ptr<ringlane::Call>& call) {
    if (call != m_call || !state().call()) {
        _livenessTimer.reset();
        return;
    }
    if (call->callState && endsCall(*call->callState)) {
        _livenessTimer.reset();
        _finishCall();
        return;
    }
    const std::shared_ptr<RtcPeerConnection> connection = call->peer ? call->peer->peerConnection() : nullptr;
    if (!connection) {
        return;
    }
    try {
        if (!_activatedCallId || _activatedCallId != call->callId) {
            detach(_activateSdkMicrophone(call), "Softphone :: microphone activation");
        }
        for (const std::shared_ptr<RtcMediaStream>& stream : connection->remoteStreams()) {
            if (stream->audioTracks().empty()) {
                continue;
            }
            _stopIncomingRingtone();
            call->stopAudio();
            detach(enableAudio(stream, true), "Softphone :: enabling remote audio");
            if (stream->id() != _attachedStreamId) {
                detach(_attachRemoteAudio(stream), "Softphone :: remote audio");
            }
            break;
        }
        const bool dead = isDeadConnectionState(connection->connectionState()) ||
                          isDeadConnectionState(connection->iceConnectionState()) ||
                          connection->signalingState() == QLatin1String("closed");
        // An answered call is left to the telephony client's own reconnection.
        if (dead && (!state().call() || !state().call()->answeredAt())) {
            _livenessTimer.reset();
            _finishCall();
        }
    } catch (...) {
    }
}

void SoftphoneController::_watchCallStatus(const QString& callLogId, bool incomingOnly) {
    stopWatchingCallStatus();
    const quint64 generation = m_statusWatchGeneration;
    m_statusWatchLogId = callLogId;
    m_statusWatch = repository()->watchCallStatus(
        callLogId, guarded([this, generation, callLogId, incomingOnly](const QString& status) {
            if (generation == m_statusWatchGeneration) {
                onCallLogStatus(callLogId, incomingOnly, status);
            }
        }));
}

void SoftphoneController::stopWatchingCallStatus() {
    ++m_statusWatchGeneration;
    m_statusWatchLogId.reset();
    if (m_statusWatch.active()) {
        // Ended on the event loop: the watch may be reporting right now.
        later([retired = std::make_shared<supabase::Subscription>(std::move(m_statusWatch))] {});
    }
}

void SoftphoneController::withdrawIncoming() {
    const std::optional<IncomingCall> incoming = state().incoming();
    update({.clearIncoming = true});
    // The invite's own watch goes with it; a call that is up keeps the watch of its call log.
    if (incoming && !m_call && m_statusWatchLogId == incoming->callLogId) {
        stopWatchingCallStatus();
    }
}

void SoftphoneController::onCallLogStatus(const QString& callLogId, bool incomingOnly, const QString& status) {
    const bool ringingInvite = state().incoming() && state().incoming()->callLogId == callLogId;
    if (status == QLatin1String("voicemail")) {
        if (ringingInvite) {
            // The backend took the caller to voicemail: the invite stops ringing here and is turned away,
            // since the provider sends no bye for it.
            const QString callId = state().incoming()->callId;
            _incomingRingTimer.reset();
            if (_pendingInvite && trimmed(_pendingInvite->callID) == callId) {
                rejectThroughClient(_pendingInvite->callID.value_or(callId));
            }
            forgetPendingInvite(callId);
            withdrawIncoming();
        }
        return;
    }
    if (!isTerminalStatus(status)) {
        return;
    }
    _stopIncomingRingtone();
    _incomingRingTimer.reset();
    _pendingInvite.reset();
    if (ringingInvite) {
        withdrawIncoming();
    }
    if (incomingOnly) {
        return;
    }
    if (state().call() && state().call()->callLogId() == callLogId) {
        endCurrentCall();
        _finishCall();
    }
}

void SoftphoneController::_onRemoteBye(const std::optional<QString>& callId) {
    const QString id = trimmed(callId);
    if (!state().hasCall() && !id.isEmpty()) {
        _earlyByeCallIds.insert(id);
    }
    const bool namesCurrent = !id.isEmpty() && m_call && trimmed(m_call->callId) == id;
    const bool endedCurrent = id.isEmpty() && m_call && m_call->callState && endsCall(*m_call->callState);
    if (id.isEmpty() && !endedCurrent) {
        // The client's echo of a call it turned away or ended itself: it concerns neither the call in
        // progress nor an invite that rings.
        return;
    }
    if (!namesCurrent && !endedCurrent) {
        // A bye for another call (an invite that rang, or one turned away while busy) touches only
        // that call's invite, never the call in progress.
        if (_pendingInvite && trimmed(_pendingInvite->callID) == id) {
            _incomingRingTimer.reset();
            forgetPendingInvite(id);
        }
        if (state().incoming() && state().incoming()->callId == id) {
            _incomingRingTimer.reset();
            withdrawIncoming();
        }
        if (m_push) {
            detach(m_push->closeNativeCall(id), "Softphone :: closing the call notice");
        }
        return;
    }
    _stopIncomingRingtone();
    _incomingRingTimer.reset();
    _pendingInvite.reset();
    if (m_push) {
        detach(m_push->closeNativeCall(callId), "Softphone :: closing the call notice");
    }
    if (state().incoming()) {
        withdrawIncoming();
    }
    _finishCall();
}

QCoro::Task<> SoftphoneController::hangup() {
    if (!m_call) {
        update({.clearCall = true});
        co_return;
    }
    endCurrentCall();
    _finishCall();
}

void SoftphoneController::clearFinishedCall() {
    if (state().call() && !state().call()->isUp()) {
        update({.clearCall = true});
    }
}

void SoftphoneController::_finishCall() {
    _stopIncomingRingtone();
    _activatedCallId.reset();
    _incomingRingTimer.reset();
    _pendingInvite.reset();
    const std::optional<ActiveCall> call = state().call();
    if (!call || !m_call) {
        if (state().incoming()) {
            withdrawIncoming();
        }
        return;
    }
    if (call->callLogId()) {
        closeCallLogOnce(*call->callLogId(), call->answeredAt());
    }
    update({.call = call->isUp() ? call->copyWith({.state = CallState::done}) : *call, .clearIncoming = true});
    releaseCurrentCall();
    _restorePresence();
}

void SoftphoneController::releaseCurrentCall() {
    m_call.reset();
    stopWatchingCallStatus();
    _livenessTimer.reset();
    _noAnswerTimer.reset();
    if (m_remoteAudio) {
        m_remoteAudio->clearSource();
    }
    _attachedStreamId.reset();
}

void SoftphoneController::endCurrentCall() {
    // Held here: ending may report the call done and release it from inside endCall.
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        try {
            call->endCall();
        } catch (...) {
        }
    }
}

void SoftphoneController::closeCallLogOnce(const QString& callLogId, const std::optional<QDateTime>& answeredAt) {
    m_callLogs->finalizeOnce(repository(), callLogId, answeredAt);
}

void SoftphoneController::_updateCall(const ActiveCall::Changes& change) {
    const std::optional<ActiveCall>& call = state().call();
    if (call && call->isUp()) {
        update({.call = call->copyWith(change)});
    }
}

// ---------------------------------------------------------------------------------------------------
// Audio, devices, tones and presence

void SoftphoneController::toggleMute() {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->onMuteUnmutePressed();
        if (state().call()) {
            _updateCall({.isMuted = !state().call()->isMuted()});
        }
    }
}

void SoftphoneController::toggleHold() {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->onHoldUnholdPressed();
        if (state().call()) {
            _updateCall({.isOnHold = !state().call()->isOnHold()});
        }
    }
}

void SoftphoneController::sendDigit(QString digit) {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->dtmf(digit);
    }
}

QCoro::Task<> SoftphoneController::setSpeakerphone(bool enabled) {
    const auto alive = keepAlive();
    update({.speakerphoneEnabled = enabled});
    QCoro::Task<> switching = deviceChange(m_devices->setSpeakerphone(enabled));
    co_await std::move(switching);
}

QCoro::Task<> SoftphoneController::selectAudioInput(QString deviceId) {
    const auto alive = keepAlive();
    QCoro::Task<> selecting = deviceChange(m_devices->selectInput(deviceId));
    co_await std::move(selecting);
}

QCoro::Task<> SoftphoneController::selectAudioOutput(QString deviceId) {
    const auto alive = keepAlive();
    QCoro::Task<> selecting = deviceChange(m_devices->selectOutput(deviceId));
    co_await std::move(selecting);
}

const std::optional<QString>& SoftphoneController::selectedAudioInputId() const { return m_devices->selectedInputId(); }

const std::optional<QString>& SoftphoneController::selectedAudioOutputId() const { return m_devices->selectedOutputId(); }

QCoro::Task<AudioDeviceProbe> SoftphoneController::probeAudioDevices() {
    const auto alive = keepAlive();
    QCoro::Task<AudioDeviceProbe> probing =
        m_devices->probe(MicrophoneConstraints::forCapture(state(), m_devices->selectedInputId()));
    co_return co_await std::move(probing);
}

QCoro::Task<> SoftphoneController::setNoiseCancellation(NoiseCancellationMode mode) {
    update({.noiseCancellation = mode});
    storePreference(!m_preferences || m_preferences->setString(kNoiseModeKey, mode.wire()));
    qDebug().noquote() << QStringLiteral("Softphone audio processing mode: ") + mode.wire();
    co_return;
}

QCoro::Task<> SoftphoneController::setEchoCancellation(bool enabled) {
    update({.echoCancellation = enabled});
    storePreference(!m_preferences || m_preferences->setBoolean(kEchoCancellationKey, enabled));
    co_return;
}

QCoro::Task<> SoftphoneController::setAutoGainControl(bool enabled) {
    update({.autoGainControl = enabled});
    storePreference(!m_preferences || m_preferences->setBoolean(kAutoGainControlKey, enabled));
    co_return;
}

void SoftphoneController::storePreference(bool written) {
    if (!written) {
        throw AppFailure::from(std::runtime_error("the preferences file could not be written"));
    }
}

SoftphoneState::Changes SoftphoneController::_loadAudioPreferences() const {
    if (!m_preferences) {
        return {};
    }
    return {.noiseCancellation = NoiseCancellationMode::fromWire(m_preferences->string(kNoiseModeKey)),
            .echoCancellation = m_preferences->boolean(kEchoCancellationKey).value_or(true),
            .autoGainControl = m_preferences->boolean(kAutoGainControlKey).value_or(true)};
}

void SoftphoneController::_startIncomingRingtone(CallTone tone) {
    if (m_tones) {
        m_tones->start(tone);
    }
}

void SoftphoneController::_stopIncomingRingtone() {
    if (m_tones) {
        m_tones->stop();
    }
}

bool SoftphoneController::_shouldPlayCallTone() const {
    if (state().incoming() || _pendingInvite) {
        return true;
    }
    const std::optional<ActiveCall>& call = state().call();
    return call && !call->isIncoming() && (call->state() == CallState::connecting || call->state() == CallState::ringing);
}

QCoro::Task<> SoftphoneController::_setPresenceBusy() {
    const auto alive = keepAlive();
    if (!isMounted()) {
        co_return;
    }
    QCoro::Task<> setting = m_presence->setBusy(ref().notifier(sessionControllerProvider), profile());
    co_await std::move(setting);
}

QCoro::Task<> SoftphoneController::_restorePresence() {
    const auto alive = keepAlive();
    if (!isMounted()) {
        co_return;
    }
    QCoro::Task<> setting = m_presence->restore(ref().notifier(sessionControllerProvider));
    co_await std::move(setting);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

std::optional<Profile> SoftphoneController::profile() {
    return isMounted() ? ref().read(currentProfileProvider) : std::nullopt;
}

std::shared_ptr<SoftphoneRepository> SoftphoneController::repository() { return ref().read(softphoneRepositoryProvider); }

void SoftphoneController::update(const SoftphoneState::Changes& changes) {
    if (isMounted()) {
        setState(state().copyWith(changes));
    }
}

void SoftphoneController::later(std::function<void()> work) {
    QMetaObject::invokeMethod(&m_eventContext, std::move(work), Qt::QueuedConnection);
}

}  // namespace zelmo
