#pragma once

#include "features/softphone/domain/call_end_reason.h"

#include "base/timer.h"
#include "features/softphone/domain/softphone_state.h"
#include "ringlane/model/connection_status.h"
#include "ringlane/model/telnyx_message.h"
#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/model/verto/receive/incoming_invite_params.h"
#include "supabase/single_flight.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

namespace ringlane {
class TelnyxClient;
struct TokenConfig;
}  // namespace ringlane

class ConnectivityClient;
class PushNotificationService;
class SoftphoneAudio;
class SoftphoneHost;
struct WebrtcCredentials;

// Registers the signed-in agent with the telephony provider on a token the backend mints, keeps the
// token fresh, follows the connection (lost, recovering, failed and retried) and hands the calls'
// signalling on. Owns the telephony client.
class SoftphoneRegistration {
public:
    // The signalling that concerns calls, and the moment before a failed session is cleared, when
    // whatever was up must be ended.
    struct Events {
        std::function<void(const ringlane::IncomingInviteParams&)> invite;
        std::function<void()> answered;
        // With why the far end ended a call that never connected, when its bye says.
        std::function<void(const std::optional<QString>& callId, std::optional<CallEndReason> reason)> bye;
        std::function<void()> ringing;
        std::function<void()> failing;
    };

    SoftphoneRegistration(SoftphoneHost& host, SoftphoneAudio& audio, Events events);

    // What a call placed or answered before the line is registered fails with.
    static QString notRegisteredText();
    ~SoftphoneRegistration();
    SoftphoneRegistration(const SoftphoneRegistration&) = delete;
    SoftphoneRegistration& operator=(const SoftphoneRegistration&) = delete;

    // Follows the push service's new tokens and call actions from now on.
    void configure(PushNotificationService* push, std::optional<ringlane::TxServerConfiguration> server,
                   ConnectivityClient* connectivity);

    // Starts a registration, or joins the one a previous connect started.
    QCoro::Task<> connect();
    // Never throws: the outcome shows in the state.
    QCoro::Task<> registerSoftphone();
    // Registers anew, unless a registration is already under way; the outcome shows in the state.
    void reregister();

    // None until registered once, and again after a teardown.
    ringlane::TelnyxClient* client() const { return m_client.get(); }
    // Turns the call away through the client; nothing without one.
    void rejectCall(const QString& callId);
    PushNotificationService* push() const { return m_push; }

    // Ends the session: the token is no longer refreshed and the client goes.
    void teardown();
    // And no push reaches the softphone any more.
    void dispose();

private:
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
    SoftphoneState::Changes tokenChanges(const WebrtcCredentials& credentials) const;
    // The client logs in on this token from now on: it is refreshed before it runs out, and not yet
    // proven by a registration.
    void takeToken(const WebrtcCredentials& credentials);
    // Mints a fresh token and logs the current client in again on it; a failure fails the registration.
    QCoro::Task<> renewToken();
    void scheduleTokenRefresh(qint64 lifetimeSeconds);
    void onTokenRefreshDue();
    void onSocketMessage(const ringlane::TelnyxClient* client, const ringlane::TelnyxMessage& message);
    void onSocketError(const ringlane::TelnyxClient* client, const ringlane::TelnyxSocketError& error);
    void onConnectionStatus(const ringlane::TelnyxClient* client, ringlane::ConnectionStatus status);
    // The session is over: whatever was up ends, and unless the credential was rejected a new
    // registration follows.
    void fail(bool credentialRejected);
    void scheduleRetry();

    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    Events m_events;
    PushNotificationService* m_push = nullptr;
    std::optional<ringlane::TxServerConfiguration> m_server;
    ConnectivityClient* m_connectivity = nullptr;

    std::unique_ptr<ringlane::TelnyxClient> m_client;
    std::unique_ptr<Timer> m_tokenRefreshTimer;
    // The token in use has registered the client once: a later refusal of it says it ran out.
    bool m_tokenProven = false;
    bool m_renewingToken = false;
    supabase::SingleFlight<bool> m_connecting;
    // One-shot retries after socket errors; not cancelled by a teardown (they check the status).
    std::vector<std::unique_ptr<Timer>> m_retryTimers;
    // The push subscriptions end with it.
    QObject m_pushContext;
};

}  // namespace zelmo
