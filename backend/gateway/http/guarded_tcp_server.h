#pragma once

#include "http/keyed_quota.h"
#include "http/http_limits.h"
#include "http/refusal_pacing.h"

#include <base/clock.h>

#include <QTcpServer>

namespace zelmo::gateway {

// A listening socket of the gateway. Each accepted connection counts against its address's share
// (KeyedQuota; one over it is answered 503 and closed at once) and is watched by a ConnectionGuard.
//
// Replies go out as a header write and a body write; with Nagle's algorithm on, the last part of a
// body then waits for the client's delayed acknowledgement (about 40 ms on Linux) whenever the body's
// segments come out odd. Every accepted connection therefore sends at once (TCP_NODELAY).
class GuardedTcpServer final : public QTcpServer {
public:
    GuardedTcpServer(const HttpLimits& limits, KeyedQuota& quota, RefusalPacing& pacing, Clock& clock, QObject* parent = nullptr)
        : QTcpServer(parent), m_limits(limits), m_quota(quota), m_pacing(pacing), m_clock(clock) {}

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    const HttpLimits& m_limits;
    KeyedQuota& m_quota;
    RefusalPacing& m_pacing;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
