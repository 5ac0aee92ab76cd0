#pragma once

#include "base/clock.h"
#include "base/timer.h"
#include "ringlane/model/verto/receive/received_message.h"
#include "ringlane/model/verto/receive/state_params.h"
#include "ringlane/session_client.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmo::ringlane {

// Follows the registration of the session with the server's gateway after a login: asks for the
// gateway's state until it answers (a few times), registers on "REGED", and retries the connection on
// a failed registration until the tries run out.
class GatewayRegistration {
public:
    // Tries of a failed registration, and of a gateway that does not answer, before giving up.
    static constexpr int kMaxRetries = 3;

    // What the registration needs of the telephony client.
    class Client : public virtual SessionClient {
    public:
        // Takes a timer out of service whose own callback may be running.
        virtual void retireTimer(std::unique_ptr<Timer>& timer) = 0;
        // Whether the session was ended on purpose.
        virtual bool isDisconnected() const = 0;
        virtual bool isRegistered() const = 0;
        // The gateway registered the session, `state` telling how.
        virtual void onGatewayRegistered(const StateParams& state, const std::optional<QString>& jsonrpc) = 0;
        // The server is ready again for a session the gateway holds registered.
        virtual void onReadyAgain(const ReceivedMessage& clientReady) = 0;
        // The registration failed and is tried again on a new connection.
        virtual void attemptReconnection() = 0;

    protected:
        ~Client() = default;
    };

    GatewayRegistration(Clock& clock, Client& client) : m_clock(clock), m_client(client) {}

    void onClientReady(const ReceivedMessage& message);
    void onGatewayState(const StateParams& state, const std::optional<QString>& jsonrpc);
    // A new registration starts: the counts and the state go back to their start.
    void reset();
    // The gateway's answer is no longer awaited.
    void stopWaiting() { m_client.retireTimer(m_responseTimer); }

    const QString& state() const { return m_state; }
    // Call requests reach the server only while its gateway is registered, idle or attached.
    bool allowsCallRequests() const;
    // Failed registrations in a row.
    int retryCount() const { return m_retryCount; }

private:
    void onResponseTimeout(const ReceivedMessage& clientReady);

    Clock& m_clock;
    Client& m_client;
    QString m_state = QStringLiteral("IDLE");
    bool m_awaitingRegistration = true;
    std::unique_ptr<Timer> m_responseTimer;
    int m_responseRetries = 0;
    int m_retryCount = 0;
};

}  // namespace zelmo::ringlane
