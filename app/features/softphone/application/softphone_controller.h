#pragma once

#include "base/clock.h"
#include "features/auth/domain/profile.h"
#include "features/softphone/application/softphone_host.h"
#include "features/softphone/application/softphone_registration.h"
#include "features/softphone/domain/audio_device_probe.h"
#include "features/softphone/domain/noise_cancellation_mode.h"
#include "features/softphone/domain/softphone_state.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

class CallLifetime;
class IncomingCallFlow;
class InviteLedger;
class OutgoingCallFlow;
class SessionState;
class SoftphoneAudio;
class SoftphoneRepository;

// The softphone: registers the signed-in agent with the telephony provider on a token the backend
// mints (and keeps it fresh), places and answers calls with the backend owning every call-log row,
// follows each call until one finish step closes it, plays the ring tones and keeps the agent's
// presence busy while on a call. Publishes everything as one SoftphoneState; lives as long as the
// application. Each of these is a part it owns; it wires them together and hosts what they share.
// Operations are virtual so that screens can be tested against a fake.
class SoftphoneController : public state::Notifier<SoftphoneState>, private SoftphoneHost {
public:
    SoftphoneController();
    ~SoftphoneController() override;

    SoftphoneState build(state::Ref& ref) override;

    // Registration. Starts one, or joins the one a previous connect started; never throws (the
    // outcome shows in the state).
    virtual QCoro::Task<> connect();

    // Outgoing calls. Throws an AppFailure when the call cannot be placed.
    virtual QCoro::Task<> dial(QString number, std::optional<QString> fromNumber = std::nullopt);

    // Incoming calls: answer or decline the invite that rings (decline sends it to voicemail).
    // Nothing happens when nothing rings; accepting without a telephony client throws.
    virtual QCoro::Task<> acceptIncoming();
    virtual QCoro::Task<> declineIncoming();

    // Ends the current call; without one, removes the call shown.
    virtual QCoro::Task<> hangup();
    // Removes a finished call from the state; nothing while the call is up.
    virtual void clearFinishedCall();

    // In-call controls; nothing without a telephony call.
    virtual void toggleMute();
    virtual void toggleHold();
    virtual void sendDigit(QString digit);

    // Audio output, devices and microphone processing. Failures of the media engine or the
    // preferences reach the caller; the state keeps the new value.
    virtual QCoro::Task<> setSpeakerphone(bool enabled);
    virtual QCoro::Task<> selectAudioInput(QString deviceId);
    virtual QCoro::Task<> selectAudioOutput(QString deviceId);
    // Never throws: a failed probe finds nothing.
    virtual QCoro::Task<AudioDeviceProbe> probeAudioDevices();
    virtual QCoro::Task<> setNoiseCancellation(NoiseCancellationMode mode);
    virtual QCoro::Task<> setEchoCancellation(bool enabled);
    virtual QCoro::Task<> setAutoGainControl(bool enabled);

    // The devices chosen this run; none until chosen.
    const std::optional<QString>& selectedAudioInputId() const;
    const std::optional<QString>& selectedAudioOutputId() const;

    // The state the screens watch; the parts of the softphone read it too.
    const SoftphoneState& state() const override { return Notifier::state(); }

private:
    // What the parts of the softphone share.
    void update(const SoftphoneState::Changes& changes) override;
    bool isLive() const override { return isMounted(); }
    std::shared_ptr<const state::NotifierBase> hold() const override { return keepAlive(); }
    Clock& clock() const override { return *m_clock; }
    std::optional<Profile> profile() override;
    std::shared_ptr<SoftphoneRepository> repository() override;
    SessionController* session() override;
    void later(std::function<void()> work) override;

    SoftphoneHost& host() { return *this; }
    SoftphoneRegistration::Events registrationEvents();
    // Before a failed session is cleared: nothing that was up may vanish with its microphone live and
    // its log open.
    void onSessionFailing();
    void onSessionChanged(const std::optional<SessionState>& previous, const SessionState& next);
    void onProfileChanged(const std::optional<std::optional<Profile>>& previous, const std::optional<Profile>& next);
    bool _shouldPlayCallTone() const;
    void teardown();
    void dispose();

    Clock* m_clock = &Clock::system();
    std::unique_ptr<SoftphoneAudio> m_audio;
    std::unique_ptr<InviteLedger> m_invites;
    std::unique_ptr<SoftphoneRegistration> m_registration;
    std::unique_ptr<CallLifetime> m_lifetime;
    std::unique_ptr<IncomingCallFlow> m_incoming;
    std::unique_ptr<OutgoingCallFlow> m_outgoing;
    // Replaced clients and watches are deleted from here, on the event loop, never inside their own
    // callbacks; pending work dies with the controller.
    QObject m_eventContext;
};

inline const state::NotifierProvider<SoftphoneController> softphoneControllerProvider{"softphoneController"};

}  // namespace zelmo
