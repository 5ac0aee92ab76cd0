/*
 * Takes the agent from signed in to registered: check the microphone, mint a token, start a fresh
 * telephony client on it, then let that client's callbacks drive the status. Registrations begin
 * from connect, a push signal, a due token refresh or a retry, and those that get as far as
 * minting meet in startClient. The coroutines hold the host across their awaits and look at isLive
 * before touching state again. Client callbacks are matched against m_client, so a replaced client
 * cannot change anything. A refused token is renewed on the same client, while other session
 * errors go through fail and its timed retry.
 */
#include "features/softphone/application/softphone_registration.h"

#include "core/errors/app_failure.h"
#include "core/push/push_notification_service.h"
#include "core/utils/async/run_detached.h"
#include "core/utils/text/trimmed_text.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"
#include "features/softphone/data/softphone_repository.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "ringlane/peer/media_peer_factory.h"
#include "ringlane/telnyx_client.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>

namespace zelmo {

using namespace std::chrono_literals;

namespace {

const QString kNoCredential =
    QStringLiteral("No softphone credential has been provisioned for you. Ask a super admin to provision one.");
const QString kMicrophoneBlocked =
    QStringLiteral("Microphone access was blocked. Allow it in your browser settings, then reconnect.");
const QString kNoMicrophone = QStringLiteral("No microphone was found. Plug in a headset and try again.");
const QString kCredentialRejected =
    QStringLiteral("The softphone credential was rejected. Ask a super admin to re-provision it.");
// Shown by fail when the credential was not rejected, which is also when it schedules a retry, so
// the promise to reconnect holds.
const QString kConnectionLost = QStringLiteral("Lost connection to the telephony gateway. Reconnecting.");

// How long before expiry a token is refreshed. onTokenRefreshDue also passes it as a lifetime, to
// get the short wait below.
constexpr auto kRefreshMargin = 120s;
// The wait used when a token lasts no longer than the margin, where subtracting the margin would
// leave zero or less.
constexpr auto kShortRefresh = 30s;
constexpr auto kSocketRetry = 5s;
constexpr qint64 kCallNotFound = 404;
// The signalling server answers a login it refuses with these JSON-RPC codes ("Authentication required",
// "Authentication failed"); every other error says nothing about the credential, whatever its text.
constexpr std::array kLoginRefusedCodes{qint64{-32000}, qint64{-32001}};

}  // namespace

QString SoftphoneRegistration::notRegisteredText() {
    return QStringLiteral("The softphone is not registered yet. Wait for it to connect.");
}

SoftphoneRegistration::SoftphoneRegistration(SoftphoneHost& host, SoftphoneAudio& audio, Events events)
    : m_host(host), m_audio(audio), m_events(std::move(events)) {}

// Defined here because the header only forward-declares the telephony client, and destroying the
// unique_ptr needs the complete type.
SoftphoneRegistration::~SoftphoneRegistration() = default;

// Run this before the first registration: makeClient reads the server and connectivity, and
// tokenConfig reads the push service. Each call with a push service adds two connections, so a
// second call would make every signal act twice.
void SoftphoneRegistration::configure(PushNotificationService* push, std::optional<ringlane::TxServerConfiguration> server,
                                      ConnectivityClient* connectivity) {
    m_push = push;
    m_server = std::move(server);
    m_connectivity = connectivity;
    if (!m_push) {
        return;
    }
    // Logs in again so the provider gets the new device token. A token that changes during a call
    // starts nothing here, as that would replace the client holding the call; the next login reads
    // the current token anyway.
    QObject::connect(m_push, &PushNotificationService::tokenChanged, &m_pushContext, [this](const auto&) {
        if (m_host.isLive() && !m_host.state().hasCall() && m_host.profile()) {
            reregister();
        }
    });
    QObject::connect(m_push, &PushNotificationService::callActionTaken, &m_pushContext, [this](const auto&) {
        if (m_host.isLive() && m_host.profile()) {
            runDetached(registerFromPush(), QStringLiteral("Softphone :: registration from a call push"));
        }
    });
}

// Callers that arrive while a flight is running await that same flight. The bool exists only to
// give the flight a value and carries no outcome; success or failure is read from the state.
QCoro::Task<> SoftphoneRegistration::connect() {
    const auto alive = m_host.hold();
    QCoro::Task<bool> flight = m_connecting.run([this]() -> QCoro::Task<bool> {
        QCoro::Task<> registering = registerSoftphone();
        co_await std::move(registering);
        co_return true;
    });
    co_await std::move(flight);
}

void SoftphoneRegistration::reregister() { runDetached(registerSoftphone(), QStringLiteral("Softphone :: registration")); }

// Runs in a fixed order: signed in, pending call push, credential, microphone, client. With nobody
// signed in it leaves the state as it was.
QCoro::Task<> SoftphoneRegistration::registerSoftphone() {
    const auto alive = m_host.hold();
    const std::optional<Profile> signedIn = m_host.profile();
    if (!signedIn) {
        co_return;
    }
    // Checked ahead of the microphone, so a call waiting from a push is not held up by the capture
    // probe.
    if (m_push && m_push->takePendingCallAction()) {
        QCoro::Task<> pushed = registerFromPush();
        co_await std::move(pushed);
        co_return;
    }
    // No retry is scheduled here, since trying again cannot provision a credential.
    if (!signedIn->hasSoftphone()) {
        m_host.update({.status = SoftphoneStatus::failed, .errorMessage = kNoCredential});
        co_return;
    }
    m_host.update({.status = SoftphoneStatus::requestingMic, .clearError = true});
    QCoro::Task<bool> probing = probeMicrophone();
    const bool microphone = co_await std::move(probing);
    // A failed probe has already published micDenied with its message, so stopping is enough.
    if (!m_host.isLive() || !microphone) {
        co_return;
    }
    m_host.update({.status = SoftphoneStatus::connecting});
    QCoro::Task<> connecting = startClient(
        [](ringlane::TelnyxClient& client, const ringlane::TokenConfig& config) { client.connectWithToken(config); });
    co_await std::move(connecting);
}

// The start function is taken by value so that it lives in the coroutine frame and is still valid
// after the mint suspends. It is what differs between a plain login and one that answers a push.
QCoro::Task<> SoftphoneRegistration::startClient(ClientStart start) {
    const auto alive = m_host.hold();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = m_host.repository();
        QCoro::Task<WebrtcCredentials> minting = backend->mintToken();
        const WebrtcCredentials credentials = co_await std::move(minting);
        if (!m_host.isLive()) {
            co_return;
        }
        // The new client becomes m_client before it is started, because the callbacks drop reports
        // from any client that is not m_client. Minting comes first, so a failed mint leaves the
        // previous client in place.
        replaceClient(makeClient());
        start(*m_client, tokenConfig(credentials));
        publishRegistration(credentials);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && m_host.isLive()) {
        m_host.update({.status = SoftphoneStatus::failed, .errorMessage = AppFailure::from(failure).message()});
    }
}

// Follows the same path as a normal registration but hands the stored push metadata to the client
// along with the token. Without a softphone, or without metadata naming a voiceSdkId, it returns
// before changing the state.
QCoro::Task<> SoftphoneRegistration::registerFromPush() {
    const auto alive = m_host.hold();
    const std::optional<Profile> signedIn = m_host.profile();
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
    if (!m_host.isLive() || !push || trimmedText(push->voiceSdkId).isEmpty()) {
        co_return;
    }
    m_host.update({.status = SoftphoneStatus::connecting, .clearError = true});
    QCoro::Task<> connecting =
        startClient([push = *push](ringlane::TelnyxClient& client, const ringlane::TokenConfig& config) {
            client.handlePushNotification(push, config);
        });
    co_await std::move(connecting);
}

// Opens the microphone with the constraints a call would use and releases it at once, so a blocked
// or missing device shows up before a token is minted. Returns true only when the capture
// succeeded.
QCoro::Task<bool> SoftphoneRegistration::probeMicrophone() {
    const auto alive = m_host.hold();
    QString problem;
    try {
        SoftphoneAudioDevices& devices = m_audio.devices();
        QCoro::Task<> capturing =
            devices.captureAndRelease(MicrophoneConstraints::forCapture(m_host.state(), devices.selectedInputId()));
        co_await std::move(capturing);
        co_return true;
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what()).toLower();
    } catch (...) {
        problem = QStringLiteral("unknown");
    }
    if (m_host.isLive()) {
        // Tells the cases apart by the lowercased error text: "NotAllowedError" becomes
        // "notallowederror", contains "notallowed" and gives the blocked message. "NotFoundError"
        // matches none of the three and gives the no-microphone message, as does an exception of
        // unknown type. Both publish micDenied.
        const bool blocked = problem.contains(QLatin1String("notallowed")) || problem.contains(QLatin1String("permission")) ||
                             problem.contains(QLatin1String("denied"));
        m_host.update({.status = SoftphoneStatus::micDenied, .errorMessage = blocked ? kMicrophoneBlocked : kNoMicrophone});
    }
    co_return false;
}

// Built anew for each login, so it carries the push token current at that moment. A missing caller
// number becomes an empty QString.
ringlane::TokenConfig SoftphoneRegistration::tokenConfig(const WebrtcCredentials& credentials) const {
    ringlane::TokenConfig config;
    config.pushDeviceToken = m_push ? m_push->currentToken() : std::nullopt;
    config.callerName = credentials.callerIdName;
    config.callerNumber = credentials.callerIdNumber.value_or(QString());
    config.loginToken = credentials.token;
    config.autoReconnect = true;
    return config;
}

// Sets the callbacks before the client is returned, so nothing it reports after starting is
// missed. It does not connect; startClient does that once the client is in place.
std::unique_ptr<ringlane::TelnyxClient> SoftphoneRegistration::makeClient() {
    Clock& clock = m_host.clock();
    auto client =
        std::make_unique<ringlane::TelnyxClient>(m_server.value_or(ringlane::TxServerConfiguration::production()), clock);
    // Without a media engine the client keeps whatever peer factory it was built with.
    if (WebRtcClient* engine = m_audio.devices().engine()) {
        client->setMediaPeerFactory(ringlane::makeMediaPeerFactory(*engine, *client, clock));
    }
    // Captured by the callbacks purely as an identity to compare with m_client; the handlers never
    // dereference it, so a late report is harmless to look at.
    const ringlane::TelnyxClient* raw = client.get();
    client->onSocketMessageReceived =
        m_host.guarded([this, raw](const ringlane::TelnyxMessage& message) { onSocketMessage(raw, message); });
    client->onSocketErrorReceived =
        m_host.guarded([this, raw](const ringlane::TelnyxSocketError& error) { onSocketError(raw, error); });
    client->onConnectionStatusChanged =
        m_host.guarded([this, raw](ringlane::ConnectionStatus status) { onConnectionStatus(raw, status); });
    // A lost network drops the calls in progress at once, and any link that comes back reconnects.
    client->setConnectivityClient(m_connectivity);
    return client;
}

// Passing null just retires the current client, which is how teardown uses it.
void SoftphoneRegistration::replaceClient(std::unique_ptr<ringlane::TelnyxClient> client) {
    if (m_client) {
        // Ended on purpose: its disconnect is no loss to show.
        m_client->onConnectionStatusChanged = nullptr;
        // m_client still points at this client here, so the identity check in onConnectionStatus
        // would let its disconnect through; that is why the callback is cleared first.
        m_client->disconnect();
        // Deleted on the event loop: a replaced client may be inside one of its own callbacks.
        m_host.later([retired = std::shared_ptr<ringlane::TelnyxClient>(std::move(m_client))] {});
    }
    // From here on, reports from the retired client no longer match and are ignored.
    m_client = std::move(client);
}

void SoftphoneRegistration::publishRegistration(const WebrtcCredentials& credentials) {
    SoftphoneState::Changes changes = tokenChanges(credentials);
    // Only registering, not registered: the login has been sent, and the client's ready message
    // completes it.
    changes.status = SoftphoneStatus::registering;
    changes.clearError = true;
    m_host.update(changes);
    takeToken(credentials);
}

// Shared by a new registration and a renewal, and leaves the status alone. A token with expiresIn
// 3600 taken at 10:00 expires at 11:00 local time. When the credentials have no caller number the
// old one is cleared explicitly, since an empty optional alone would not say so.
SoftphoneState::Changes SoftphoneRegistration::tokenChanges(const WebrtcCredentials& credentials) const {
    return {.callerIdNumber = credentials.callerIdNumber,
            .canReceiveInbound = credentials.canReceiveInbound,
            .tokenExpiresAt = m_host.clock().now().toLocalTime().addSecs(credentials.expiresIn),
            .clearCallerId = !credentials.callerIdNumber};
}

// Resetting the proof matters: if this token is refused before it registers, onSocketError treats
// the credential as bad instead of minting yet another.
void SoftphoneRegistration::takeToken(const WebrtcCredentials& credentials) {
    m_tokenProven = false;
    scheduleTokenRefresh(credentials.expiresIn);
}

QCoro::Task<> SoftphoneRegistration::renewToken() {
    const auto alive = m_host.hold();
    // Remembered so that, after the await, a client replaced in the meantime can be recognised.
    const ringlane::TelnyxClient* client = m_client.get();
    std::optional<WebrtcCredentials> credentials;
    m_renewingToken = true;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = m_host.repository();
        QCoro::Task<WebrtcCredentials> minting = backend->mintToken();
        credentials = co_await std::move(minting);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("A fresh softphone token could not be minted");
    }
    // Cleared before any early return. Left set, it would make onSocketError swallow every later
    // login refusal.
    m_renewingToken = false;
    if (!m_host.isLive() || !m_client || m_client.get() != client) {
        co_return;  // torn down or registered anew meanwhile
    }
    // A mint that failed says nothing about the credential, so this ends the session as a lost
    // connection and retries.
    if (!credentials) {
        fail(false);
        co_return;
    }
    // The same client logs in again on the new token, so the calls it holds wait on as after any
    // reconnection.
    m_client->connectWithToken(tokenConfig(*credentials));
    m_host.update(tokenChanges(*credentials));
    takeToken(*credentials);
}

// A 3600 s token is refreshed after 3480 s. A lifetime of 120 s or less gives a 30 s wait.
// Assigning the timer replaces the earlier one, so one refresh is pending at a time.
void SoftphoneRegistration::scheduleTokenRefresh(qint64 lifetimeSeconds) {
    const std::chrono::seconds lifetime(lifetimeSeconds);
    const auto delay = lifetime > kRefreshMargin ? lifetime - kRefreshMargin : std::chrono::seconds(kShortRefresh);
    m_tokenRefreshTimer = m_host.clock().singleShot(delay, m_host.guarded([this] { onTokenRefreshDue(); }));
}

void SoftphoneRegistration::onTokenRefreshDue() {
    const SoftphoneState& state = m_host.state();
    // A refresh that falls while the client recovers its connection waits for it, as for a call.
    if (state.hasCall() || state.status() == SoftphoneStatus::reconnecting) {
        // Passing the margin, 120 s, is not more than the margin, so this looks again in 30 s and
        // keeps doing so until the call or the recovery is over.
        scheduleTokenRefresh(kRefreshMargin.count());
    } else if (state.status() == SoftphoneStatus::registered) {
        // In any other status nothing is rearmed; the next registration that gets a token
        // schedules its own refresh.
        reregister();
    }
}

void SoftphoneRegistration::onSocketMessage(const ringlane::TelnyxClient* client, const ringlane::TelnyxMessage& message) {
    if (client != m_client.get()) {
        return;  // a replaced client's late report
    }
    const QString& method = message.socketMethod;
    if (method == QLatin1String("telnyx_rtc.clientReady")) {
        // From now on a refusal of this token means it ran out, so onSocketError renews it instead
        // of failing.
        m_tokenProven = true;
        m_host.update({.status = SoftphoneStatus::registered, .clearError = true});
    } else if (method == QLatin1String("telnyx_rtc.invite")) {
        if (message.message.inviteParams) {
            m_events.invite(*message.message.inviteParams);
        }
    } else if (method == QLatin1String("telnyx_rtc.answer")) {
        m_events.answered();
    } else if (method == QLatin1String("telnyx_rtc.bye")) {
        const std::optional<ringlane::ReceiveByeParams>& bye = message.message.byeParams;
        std::optional<CallEndReason> reason;
        if (bye) {
            reason = CallEndReasons::fromTermination(
                {bye->derivedCause(), bye->causeCode ? std::optional(int(*bye->causeCode)) : std::nullopt,
                 bye->sipCode ? std::optional(int(*bye->sipCode)) : std::nullopt, bye->sipReason});
        }
        // Reported even when the message has no parameters; the handler then gets neither a call
        // id nor a reason.
        m_events.bye(bye ? bye->callID : std::nullopt, reason);
    } else if (method == QLatin1String("telnyx_rtc.ringing")) {
        m_events.ringing();
    }
}

void SoftphoneRegistration::onConnectionStatus(const ringlane::TelnyxClient* client, ringlane::ConnectionStatus status) {
    const bool lost = status == ringlane::ConnectionStatus::disconnected || status == ringlane::ConnectionStatus::reconnecting;
    if (client != m_client.get() || !lost) {
        return;
    }
    // The registered session lost its link (the network went, or the socket stopped answering) and the
    // client gets it back; "telnyx_rtc.clientReady" ends this, a reported give-up fails it.
    const SoftphoneStatus current = m_host.state().status();
    // A drop while connecting or registering does not change the status, and one after a failure
    // does not hide the error shown.
    if (current == SoftphoneStatus::registered || current == SoftphoneStatus::reconnecting) {
        m_host.update({.status = SoftphoneStatus::reconnecting});
    }
}

void SoftphoneRegistration::onSocketError(const ringlane::TelnyxClient* client, const ringlane::TelnyxSocketError& error) {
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
    // A refused token that had registered leads to a renewal. The fresh token starts unproven, so
    // a refusal of it reaches fail(true), which stops without a retry. Any error outside the two
    // codes reaches fail(false).
    const bool refused = std::ranges::find(kLoginRefusedCodes, error.code) != kLoginRefusedCodes.end();
    if (refused && (m_tokenProven || m_renewingToken)) {
        // A token that registered before is refused: it ran out (its refresh waits while a call is up)
        // and a reconnection offered it again. Only a fresh token refused too means a bad credential;
        // the old one refused again while the fresh one is minted says nothing new.
        if (!m_renewingToken) {
            m_tokenProven = false;
            runDetached(renewToken(), QStringLiteral("Softphone :: renewing a refused token"));
        }
        return;
    }
    fail(refused);
}

void SoftphoneRegistration::fail(bool credentialRejected) {
    // Must come before the update: the handler ends whatever is up, and the update then clears the
    // call and the incoming invite from the state.
    m_events.failing();
    m_host.update({.status = SoftphoneStatus::failed,
                   .errorMessage = credentialRejected ? kCredentialRejected : kConnectionLost,
                   .clearCall = true,
                   .clearIncoming = true});
    if (!credentialRejected) {
        scheduleRetry();
    }
}

void SoftphoneRegistration::scheduleRetry() {
    // Drops timers that have already fired, so the list does not grow with each failure.
    std::erase_if(m_retryTimers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_retryTimers.push_back(m_host.clock().singleShot(kSocketRetry, m_host.guarded([this] {
        // Checked when the timer fires, not when it is set: a softphone that has left the failed
        // status by then, through another retry or a manual connect, is left alone.
        if (m_host.state().status() == SoftphoneStatus::failed && !m_host.state().hasCall()) {
            reregister();
        }
    })));
}

// Exceptions from the client stop here, so callers cannot tell whether the rejection went out.
void SoftphoneRegistration::rejectCall(const QString& callId) {
    if (!m_client) {
        return;
    }
    try {
        m_client->rejectCall(callId);
    } catch (...) {
    }
}

void SoftphoneRegistration::teardown() {
    // Dropped first so that no refresh comes due for a session that is ending.
    m_tokenRefreshTimer.reset();
    if (m_client) {
        replaceClient(nullptr);
    }
}

void SoftphoneRegistration::dispose() {
    teardown();
    if (m_push) {
        // Removes both connections made in configure at once, since they share m_pushContext as
        // their receiver.
        QObject::disconnect(m_push, nullptr, &m_pushContext, nullptr);
    }
}

}  // namespace zelmo
