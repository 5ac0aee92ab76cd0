/*
 * Starts the HTTP servers: one on the calling thread, or one per descriptor, each on a thread of
 * its own. The constructor builds them through makeServer and returns once the last is set up; the
 * destructor deletes each on its thread before stopping that thread. All of them share one set of
 * limits, quotas and pacing by reference.
 */
#include "http/http_workers.h"

#include "http/guarded_tcp_server.h"

#include <unistd.h>

#include <cstdio>

namespace zelmo::gateway {

GatewayServer* HttpWorkers::makeServer(const RequestAuthenticator& authenticator, int descriptor, const SetUp& setUp) {
    auto* server = new GatewayServer(authenticator, m_limits.maxBodyBytes, m_pacing, m_clock);
    // A child of the server, so deleting the server on its thread takes the listener with it.
    auto* tcp = new GuardedTcpServer(m_limits, authenticator, m_quota, m_open, m_bodies, m_pacing, m_clock, server);
    if (!tcp->setSocketDescriptor(descriptor)) {
        std::fprintf(stderr, "zelmo-gateway: cannot serve on a listener: %s\n", qPrintable(tcp->errorString()));
        ::close(descriptor);
    }
    server->bind(tcp);
    setUp(*server);
    return server;
}

HttpWorkers::HttpWorkers(const RequestAuthenticator& authenticator, const HttpLimits& limits, KeyedQuota& quota,
                         OpenConnections& open, BodyBudget& bodies, Clock& clock, std::vector<int> descriptors, bool threaded,
                         const SetUp& setUp)
    : m_limits(limits), m_quota(quota), m_open(open), m_bodies(bodies), m_clock(clock), m_pacing(clock) {
    if (!threaded) {
        m_here.reset(makeServer(authenticator, descriptors.at(0), setUp));
        return;
    }
    for (int descriptor : descriptors) {
        auto worker = std::make_unique<Worker>();
        worker->thread.setObjectName(QStringLiteral("http"));
        worker->home.moveToThread(&worker->thread);
        worker->thread.start();
        Worker* raw = worker.get();
        // Blocks until the server is made: the lambda reads this constructor's arguments by
        // reference, and `server` is set before anyone else reads it.
        QMetaObject::invokeMethod(
            &worker->home,
            [&, raw, descriptor] { raw->server = makeServer(authenticator, descriptor, setUp); },
            Qt::BlockingQueuedConnection);
        m_workers.push_back(std::move(worker));
    }
}

HttpWorkers::~HttpWorkers() {
    for (const auto& worker : m_workers) {
        // Runs while the thread's event loop still turns; after quit() nothing would take up the
        // call, and this would wait for ever.
        QMetaObject::invokeMethod(&worker->home, [raw = worker.get()] { delete raw->server; }, Qt::BlockingQueuedConnection);
        worker->thread.quit();
        worker->thread.wait();
    }
}

}  // namespace zelmo::gateway
