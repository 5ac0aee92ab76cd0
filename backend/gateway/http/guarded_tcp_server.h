#pragma once

#include "http/body_budget.h"
#include "http/keyed_quota.h"
#include "http/http_limits.h"
#include "http/open_connections.h"
#include "http/refusal_pacing.h"
#include "http/request_authenticator.h"

#include <base/clock.h>

#include <QTcpServer>

#include <memory>

namespace zelmo::gateway {

// A listening socket of the gateway. Each accepted connection counts against its address's share
// (KeyedQuota) and the process's cap (OpenConnections; one over either is answered 503 and closed at
// once) and is watched by a ConnectionGuard. When accepting fails (no descriptor left), the listener
// rests for kAcceptRetry instead of giving up or trying again at once.
//
// Replies go out as a header write and a body write; with Nagle's algorithm on, the last part of a
// body then waits for the client's delayed acknowledgement (about 40 ms on Linux) whenever the body's
// segments come out odd. Every accepted connection therefore sends at once (TCP_NODELAY).
class GuardedTcpServer final : public QTcpServer {
public:
    static constexpr std::chrono::milliseconds kAcceptRetry{250};

    GuardedTcpServer(const HttpLimits& limits, const RequestAuthenticator& authenticator, KeyedQuota& quota, OpenConnections& open,
                     BodyBudget& bodies, RefusalPacing& pacing, Clock& clock, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    const HttpLimits& m_limits;
    const RequestAuthenticator& m_authenticator;
    KeyedQuota& m_quota;
    OpenConnections& m_open;
    BodyBudget& m_bodies;
    RefusalPacing& m_pacing;
    Clock& m_clock;
    std::unique_ptr<Timer> m_acceptRetry;
};

}  // namespace zelmo::gateway
