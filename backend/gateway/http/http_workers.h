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
// of `quota`, all of them to the cap of `open` connections and of unfinished `bodies` (both to outlive
// every connection, a realtime socket's too), and an address refused again and again is answered
// slowly (RefusalPacing, shared by all the threads); the guards' timers run on `clock`.
class HttpWorkers {
public:
    using SetUp = std::function<void(GatewayServer&)>;

    // One server per descriptor; `threaded` false takes exactly one descriptor and serves here.
    HttpWorkers(const RequestAuthenticator& authenticator, const HttpLimits& limits, KeyedQuota& quota, OpenConnections& open,
                BodyBudget& bodies, Clock& clock, std::vector<int> descriptors, bool threaded, const SetUp& setUp);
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
    OpenConnections& m_open;
    BodyBudget& m_bodies;
    Clock& m_clock;
    RefusalPacing m_pacing;

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::unique_ptr<GatewayServer> m_here;
};

}  // namespace zelmo::gateway
