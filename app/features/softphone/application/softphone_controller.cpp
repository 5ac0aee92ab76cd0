/*
 * Builds the parts of the softphone, joins them together and offers the screens one set of
 * operations over one state. Registration events reach the call flows through the callbacks from
 * registrationEvents, and the parts read and change the shared state through the host functions at
 * the end. build hands the parts their platform services and starts listening to the session and
 * the profile. The end of a session and the disposal of the controller both go through teardown,
 * which ends the call before the registration that carries it.
 */
#include "features/softphone/application/softphone_controller.h"

#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/async/run_detached.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/call_lifetime.h"
#include "features/softphone/application/incoming_call_flow.h"
#include "features/softphone/application/invite_ledger.h"
#include "features/softphone/application/outgoing_call_flow.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/data/softphone_repository.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/assets_folder_provider.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/connectivity_client_provider.h"
#include "shared/providers/preferences_store_provider.h"
#include "shared/providers/push_service_provider.h"
#include "shared/providers/telephony_server_provider.h"
#include "shared/providers/webrtc_client_provider.h"

#include <exception>

namespace zelmo {

using ringlane::CallState;

namespace {

// Waits for a change of audio device, a failure thrown on as an AppFailure.
QCoro::Task<> deviceChange(QCoro::Task<> change) { return asAppFailure(std::move(change)); }

}  // namespace

// Each part keeps references to parts made before it, so the members have to be declared in this
// order as well: C++ initialises them in declaration order, not in the order of this list.
SoftphoneController::SoftphoneController()
    : m_audio(std::make_unique<SoftphoneAudio>()),
      m_invites(std::make_unique<InviteLedger>(host(), *m_audio)),
      m_registration(std::make_unique<SoftphoneRegistration>(host(), *m_audio, registrationEvents())),
      m_lifetime(std::make_unique<CallLifetime>(host(), *m_audio, *m_registration, *m_invites)),
      m_incoming(std::make_unique<IncomingCallFlow>(host(), *m_audio, *m_registration, *m_invites, *m_lifetime)),
      m_outgoing(std::make_unique<OutgoingCallFlow>(host(), *m_audio, *m_registration, *m_incoming, *m_lifetime)) {}

SoftphoneController::~SoftphoneController() = default;

// Called while the constructor is still running, before the flows exist. The callbacks therefore
// capture only `this` and look up m_incoming, m_outgoing and m_lifetime when an event arrives.
SoftphoneRegistration::Events SoftphoneController::registrationEvents() {
    return {.invite =
                [this](const ringlane::IncomingInviteParams& invite) {
                    // The event callback has nothing to await with, so the handling runs detached.
                    runDetached(m_incoming->_onIncomingInvite(invite), QStringLiteral("Softphone :: incoming invite"));
                },
            .answered = [this] { m_outgoing->_onAnswered(); },
            .bye = [this](const std::optional<QString>& callId, std::optional<CallEndReason> reason) {
                m_lifetime->_onRemoteBye(callId, reason);
            },
            .ringing = [this] { m_outgoing->onRinging(); },
            .failing = [this] { onSessionFailing(); }};
}

SoftphoneState SoftphoneController::build(state::Ref& ref) {
    // Read first, because the audio's configuration just below is given clock().
    m_clock = ref.read(appClockProvider);
    // The tone check runs later, when a tone has finished loading, so it asks isMounted before it
    // looks at the state.
    m_audio->configure(ref.read(webRtcClientProvider), ref.read(preferencesStoreProvider), ref.read(audioPlayerFactoryProvider),
                       ref.read(assetsFolderProvider), clock(), [this] { return isMounted() && _shouldPlayCallTone(); });
    m_registration->configure(ref.read(pushServiceProvider), ref.read(telephonyServerProvider),
                              ref.read(connectivityClientProvider));
    ref.onDispose([this] { dispose(); });
    ref.listen(sessionControllerProvider,
               [this](const std::optional<SessionState>& previous, const SessionState& next) { onSessionChanged(previous, next); });
    ref.listen(currentProfileProvider,
               [this](const std::optional<std::optional<Profile>>& previous, const std::optional<Profile>& next) {
                   onProfileChanged(previous, next);
               });
    // Stored microphone settings are laid over a fresh state, so they apply from the start.
    return SoftphoneState().copyWith(m_audio->storedSettings());
}

// ---------------------------------------------------------------------------------------------------
// Public operations

QCoro::Task<> SoftphoneController::connect() { return m_registration->connect(); }

QCoro::Task<> SoftphoneController::dial(QString number, std::optional<QString> fromNumber) {
    return m_outgoing->dial(std::move(number), std::move(fromNumber));
}

QCoro::Task<> SoftphoneController::acceptIncoming() { return m_incoming->accept(); }

QCoro::Task<> SoftphoneController::declineIncoming() { return m_incoming->decline(); }

QCoro::Task<> SoftphoneController::hangup() {
    // With no call attached there is nothing to end, and clearing the state is enough.
    if (!m_lifetime->call()) {
        update({.clearCall = true});
        co_return;
    }
    m_lifetime->endCurrentCall();
    m_lifetime->_finishCall();
}

void SoftphoneController::clearFinishedCall() {
    // A call that is still up stays, so a late dismissal cannot hide a running call.
    if (state().call() && !state().call()->isUp()) {
        update({.clearCall = true});
    }
}

void SoftphoneController::toggleMute() { m_lifetime->toggleMute(); }

void SoftphoneController::toggleHold() { m_lifetime->toggleHold(); }

void SoftphoneController::sendDigit(QString digit) { m_lifetime->sendDigit(digit); }

QCoro::Task<> SoftphoneController::setSpeakerphone(bool enabled) {
    const auto alive = keepAlive();
    // The state changes before the engine has answered; a failure of the engine reaches the caller
    // as an AppFailure.
    update({.speakerphoneEnabled = enabled});
    QCoro::Task<> switching = deviceChange(m_audio->devices().setSpeakerphone(enabled));
    co_await std::move(switching);
}

QCoro::Task<> SoftphoneController::selectAudioInput(QString deviceId) {
    const auto alive = keepAlive();
    QCoro::Task<> selecting = deviceChange(m_audio->devices().selectInput(deviceId));
    co_await std::move(selecting);
}

QCoro::Task<> SoftphoneController::selectAudioOutput(QString deviceId) {
    const auto alive = keepAlive();
    QCoro::Task<> selecting = deviceChange(m_audio->devices().selectOutput(deviceId));
    co_await std::move(selecting);
}

// The chosen device ids live in the devices object and not in the state, so selecting a device
// does not publish a new state.
const std::optional<QString>& SoftphoneController::selectedAudioInputId() const { return m_audio->devices().selectedInputId(); }

const std::optional<QString>& SoftphoneController::selectedAudioOutputId() const { return m_audio->devices().selectedOutputId(); }

QCoro::Task<AudioDeviceProbe> SoftphoneController::probeAudioDevices() {
    const auto alive = keepAlive();
    SoftphoneAudioDevices& devices = m_audio->devices();
    // Probes with the processing settings and the chosen input as they are now.
    QCoro::Task<AudioDeviceProbe> probing = devices.probe(MicrophoneConstraints::forCapture(state(), devices.selectedInputId()));
    co_return co_await std::move(probing);
}

// The state is updated first, so the new mode holds for this run even if storing it throws. The
// co_return makes this a coroutine, so that failure arrives through the returned task and not from
// the call itself. The two setters below work the same way.
QCoro::Task<> SoftphoneController::setNoiseCancellation(NoiseCancellationMode mode) {
    update({.noiseCancellation = mode});
    m_audio->storeNoiseCancellation(mode);
    co_return;
}

QCoro::Task<> SoftphoneController::setEchoCancellation(bool enabled) {
    update({.echoCancellation = enabled});
    m_audio->storeEchoCancellation(enabled);
    co_return;
}

QCoro::Task<> SoftphoneController::setAutoGainControl(bool enabled) {
    update({.autoGainControl = enabled});
    m_audio->storeAutoGainControl(enabled);
    co_return;
}

// ---------------------------------------------------------------------------------------------------
// Wiring the parts together

void SoftphoneController::onSessionFailing() {
    // The tone and the ring limit go first, so neither can act on an invite or a call that is
    // being ended below.
    m_audio->stopTone();
    m_invites->stopRingLimit();
    // Both are asked because an attached call whose state is already cleared needs no finishing
    // here.
    if (m_lifetime->call() && state().hasCall()) {
        m_lifetime->endCurrentCall();
        m_lifetime->_finishCall();
    }
    m_incoming->turnAwayRinging();
    // Neither a call nor an invite is left to watch.
    m_lifetime->stopWatchingCallStatus();
}

// Acts only on the step from active to not active. A first notification without a previous
// session, or a change between two active sessions, leaves the call and the registration alone.
void SoftphoneController::onSessionChanged(const std::optional<SessionState>& previous, const SessionState& next) {
    if (previous && previous->isActive() && !next.isActive()) {
        teardown();
        // The stored audio settings still hold; only the session's part of the state starts over.
        setState(SoftphoneState().copyWith(m_audio->storedSettings()));
    }
}

void SoftphoneController::onProfileChanged(const std::optional<std::optional<Profile>>& previous,
                                           const std::optional<Profile>& next) {
    // The outer optional of `previous` is empty when there was no earlier value, the inner one
    // when there was no profile. Signing in or out is therefore not handled here, and a change
    // that comes during a call is ignored.
    if (!previous || !*previous || !next || state().hasCall()) {
        return;
    }
    const Profile& before = **previous;
    // Only the number and the telephony credential matter to the registration; a change to just
    // the name, for instance, ends here.
    if (before.assignedNumberId() == next->assignedNumberId() && before.telnyxCredentialId() == next->telnyxCredentialId()) {
        return;
    }
    // Without an assigned number the state stops offering inbound calls and a caller id before the
    // new registration begins.
    if (!next->assignedNumberId()) {
        update({.canReceiveInbound = false, .clearCallerId = true});
    }
    m_registration->reregister();
}

// Loading a tone takes time, and what it was meant for may be over by then. An invite in the state
// or in the ledger is reason enough to play; an outgoing call is one only while connecting or
// ringing, so a call answered during the load stays silent.
bool SoftphoneController::_shouldPlayCallTone() const {
    if (state().incoming() || m_invites->ringing()) {
        return true;
    }
    const std::optional<ActiveCall>& call = state().call();
    return call && !call->isIncoming() && (call->state() == CallState::connecting || call->state() == CallState::ringing);
}

void SoftphoneController::teardown() {
    // stopRinging leaves the tone to its caller, so it is stopped here.
    m_audio->stopTone();
    m_invites->stopRinging();
    // The call ends while the client that carries it is still there.
    m_lifetime->teardown();
    m_registration->teardown();
}

// teardown still uses the audio, the registration and the lifetime, so they are disposed of only
// after it.
void SoftphoneController::dispose() {
    teardown();
    m_registration->dispose();
    m_audio->dispose();
    m_lifetime->dispose();
}

// ---------------------------------------------------------------------------------------------------
// What the parts share

std::optional<Profile> SoftphoneController::profile() {
    // Once unmounted this answers as if nobody were signed in, and ref() is not touched.
    return isMounted() ? ref().read(currentProfileProvider) : std::nullopt;
}

// Reads ref() without asking isMounted, so call it only while mounted. placeCall takes the pointer
// before it registers the call and keeps it for the cleanup.
std::shared_ptr<SoftphoneRepository> SoftphoneController::repository() { return ref().read(softphoneRepositoryProvider); }

// Null once unmounted, so callers have to check the result.
SessionController* SoftphoneController::session() {
    return isMounted() ? &ref().notifier(sessionControllerProvider) : nullptr;
}

// Changes that arrive after unmounting are dropped, so a coroutine that resumes late may still
// call this.
void SoftphoneController::update(const SoftphoneState::Changes& changes) {
    if (isMounted()) {
        setState(state().copyWith(changes));
    }
}

void SoftphoneController::later(std::function<void()> work) {
    // A queued call runs from the event loop and not inside this function, even on the same
    // thread. Qt drops it if m_eventContext is destroyed first.
    QMetaObject::invokeMethod(&m_eventContext, std::move(work), Qt::QueuedConnection);
}

}  // namespace zelmo
