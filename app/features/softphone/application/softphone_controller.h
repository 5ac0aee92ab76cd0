#pragma once

#include "base/clock.h"
#include "base/timer.h"
#include "features/auth/domain/profile.h"
#include "features/softphone/domain/audio_device_probe.h"
#include "features/softphone/domain/noise_cancellation_mode.h"
#include "features/softphone/domain/softphone_state.h"
#include "ringlane/model/call_state.h"
#include "ringlane/model/connection_status.h"
#include "ringlane/model/telnyx_message.h"
#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"
#include "supabase/single_flight.h"
#include "supabase/subscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

namespace ringlane {
class Call;
class TelnyxClient;
struct TokenConfig;
}  // namespace ringlane

class CallLogFinalizer;
class CallPresence;
class CallTonePlayer;
class ConnectivityClient;
class PreferencesStore;
class PushNotificationService;
class RemoteAudioSink;
class RtcMediaStream;
class SessionState;
class SoftphoneAudioDevices;
class SoftphoneRepository;
enum class CallTone;
struct WebrtcCredentials;

// The softphone: registers the signed-in agent with the telephony provider on a token the backend
// mints (and keeps it fresh), places and answers calls with the backend owning every call-log row,
// follows each call until one finish step closes it, plays the ring tones and keeps the agent's
// presence busy while on a call. Publishes everything as one SoftphoneState; lives as long as the
// application. Operations are virtual so that screens can be tested against a fake.
class SoftphoneController : public state::Notifier<SoftphoneState> {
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

private:
    // Registration
    QCoro::Task<> registerSoftphone();
    QCoro::Task<> registerFromPush();
    QCoro::Task<bool> probeMicrophone();
    // Mints a token, starts a fresh client with it and publishes the registration; a failure marks
    // the softphone failed.
    using ClientStart = std::function<void(ringlane::TelnyxClient&, const ringlane::TokenConfig&)>;
    QCoro::Task<> startClient(ClientStart start);
    ringlane::TokenConfig tokenConfig(const WebrtcCredentials& credentials) const;
    std::unique_ptr<ringlane::TelnyxClient> makeClient();
    void replaceClient(std::unique_ptr<ringlane::TelnyxClient> client);
    void publishRegistration(const WebrtcCredentials& credentials);
    void scheduleTokenRefresh(qint64 lifetimeSeconds);
    void onTokenRefreshDue();
    void onSocketMessage(const ringlane::TelnyxClient* client, const ringlane::TelnyxMessage& message);
    void onSocketError(const ringlane::TelnyxClient* client, const ringlane::TelnyxSocketError& error);
    void onConnectionStatus(const ringlane::TelnyxClient* client, ringlane::ConnectionStatus status);
    void onSessionChanged(const std::optional<SessionState>& previous, const SessionState& next);
    void onProfileChanged(const std::optional<std::optional<Profile>>& previous, const std::optional<Profile>& next);
    void teardown();
    void dispose();

    // Outgoing calls
    QCoro::Task<> placeCall(QString e164, std::optional<QString> fromNumber, Profile profile);
    void onRinging();
    void _onAnswered();
    void onNoAnswerLimit(const QString& clientCallId);

    // Incoming calls
    QCoro::Task<> _onIncomingInvite(ringlane::IncomingInviteParams invite);
    QCoro::Task<> _sendIncomingToVoicemail(QString callId, QString callLogId);
    void rejectThroughClient(const QString& callId);
    void forgetPendingInvite(const QString& callId);
    void onRingLimit(const QString& callId);

    // Call lifetime
    void _attachCall(const std::shared_ptr<ringlane::Call>& call);
    void onLocalStream(const std::shared_ptr<RtcMediaStream>& stream);
    void onRemoteStream(const std::shared_ptr<ringlane::Call>& call, const std::shared_ptr<RtcMediaStream>& stream);
    QCoro::Task<> _activateSdkMicrophone(std::shared_ptr<ringlane::Call> call);
    QCoro::Task<bool> enableMicrophoneTracks(std::shared_ptr<ringlane::Call> call);
    QCoro::Task<> _attachRemoteAudio(std::shared_ptr<RtcMediaStream> stream);
    void onCallStateChanged(const std::shared_ptr<ringlane::Call>& call, ringlane::CallState reported);
    void _watchCallLiveness(const std::shared_ptr<ringlane::Call>& call);
    void checkLiveness(const std::shared_ptr<ringlane::Call>& call);
    void _watchCallStatus(const QString& callLogId, bool incomingOnly);
    void stopWatchingCallStatus();
    // Clears the incoming call from the state, with the watch of its call log when it has one.
    void withdrawIncoming();
    void onCallLogStatus(const QString& callLogId, bool incomingOnly, const QString& status);
    void _onRemoteBye(const std::optional<QString>& callId);
    void _finishCall();
    void closeCallLogOnce(const QString& callLogId, const std::optional<QDateTime>& answeredAt);
    void endCurrentCall();
    void releaseCurrentCall();
    void _updateCall(const ActiveCall::Changes& change);

    // Tones and presence
    void _startIncomingRingtone(CallTone tone);
    void _stopIncomingRingtone();
    bool _shouldPlayCallTone() const;
    QCoro::Task<> _setPresenceBusy();
    QCoro::Task<> _restorePresence();
    SoftphoneState::Changes _loadAudioPreferences() const;
    void storePreference(bool written);

    // Access to what the container provides, and small helpers.
    std::optional<Profile> profile();
    std::shared_ptr<SoftphoneRepository> repository();
    Clock& clock() const { return *m_clock; }
    void update(const SoftphoneState::Changes& changes);
    void later(std::function<void()> work);
    template <class F>
    auto guarded(F work);

    Clock* m_clock = &Clock::system();
    PushNotificationService* m_push = nullptr;
    PreferencesStore* m_preferences = nullptr;
    std::optional<ringlane::TxServerConfiguration> m_server;
    ConnectivityClient* m_connectivity = nullptr;

    std::unique_ptr<ringlane::TelnyxClient> m_client;
    std::shared_ptr<ringlane::Call> m_call;
    std::unique_ptr<Timer> _tokenRefreshTimer;
    supabase::SingleFlight<bool> _connecting;
    // One-shot retries after socket errors; not cancelled by a teardown (they check the status).
    std::vector<std::unique_ptr<Timer>> m_retryTimers;
    QMetaObject::Connection m_pushTokenSubscription;
    QMetaObject::Connection m_pushActionSubscription;
    std::unique_ptr<CallTonePlayer> m_tones;
    std::unique_ptr<SoftphoneAudioDevices> m_devices;
    std::unique_ptr<CallLogFinalizer> m_callLogs;
    std::unique_ptr<CallPresence> m_presence;
    std::unique_ptr<RemoteAudioSink> m_remoteAudio;
    supabase::Subscription m_statusWatch;
    std::optional<QString> m_statusWatchLogId;
    quint64 m_statusWatchGeneration = 0;
    QSet<QString> _seenInvites;
    QSet<QString> _earlyByeCallIds;
    // Invites declined or rejected while the backend was still registering them: never shown, and
    // their call logs are closed once the registration returns.
    QSet<QString> m_withdrawnInvites;
    std::unique_ptr<Timer> _incomingRingTimer;
    std::unique_ptr<Timer> _livenessTimer;
    std::unique_ptr<Timer> _noAnswerTimer;
    std::optional<ringlane::IncomingInviteParams> _pendingInvite;
    std::optional<QString> _activatedCallId;
    std::optional<QString> _attachedStreamId;
    // Set from a dial's start until its call is placed or given up, so a second dial cannot pass.
    bool m_dialing = false;
    // Replaced clients and watches are deleted from here, on the event loop, never inside their own
    // callbacks; pending work dies with the controller.
    QObject m_eventContext;
};

inline const state::NotifierProvider<SoftphoneController> softphoneControllerProvider{"softphoneController"};

}  // namespace zelmo
