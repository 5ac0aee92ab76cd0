#pragma once

#include "http/body_budget.h"
#include "http/keyed_quota.h"
#include "http/open_connections.h"
#include "http/gateway_server.h"
#include "http/http_limits.h"
#include "http/refusal_pacing.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace zelmo::gateway {

// The threads that serve HTTP, each with its own GatewayServer accepting on its own listening socket
// (SharedPortListeners). A server is made, set up and destroyed on its thread. Without threads, one
// server serves on the calling thread. Every connection keeps to `limits` and to its address's share
// of `quota`, all of them to one cap of open connections and one of unfinished bodies (`limits`), and
// an address refused again and again is answered slowly (RefusalPacing); the threads share these,
// and the guards' timers run on `clock`.
class HttpWorkers {
public:
    using SetUp = std::function<void(GatewayServer&)>;

    // One server per descriptor; `threaded` false takes exactly one descriptor and serves here.
    HttpWorkers(const RequestAuthenticator& authenticator, const HttpLimits& limits, KeyedQuota& quota, Clock& clock,
                std::vector<int> descriptors, bool threaded, const SetUp& setUp);
    ~HttpWorkers();
    HttpWorkers(const HttpWorkers&) = delete;
    HttpWorkers& operator=(const HttpWorkers&) = delete;

private:
    struct Worker {
        QThread thread;
        QObject home;  // moved to the thread; runs set-up and tear-down there
        GatewayServer* server = nullptr;
    };

    GatewayServer* makeServer(const RequestAuthenticator& authenticator, int descriptor, const SetUp& setUp);

    const HttpLimits m_limits;
    KeyedQuota& m_quota;
    Clock& m_clock;
    RefusalPacing m_pacing;
    OpenConnections m_open;
    BodyBudget m_bodies;

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::unique_ptr<GatewayServer> m_here;
};

}  // namespace zelmo::gateway
