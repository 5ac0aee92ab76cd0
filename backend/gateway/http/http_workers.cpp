#include "http/http_workers.h"

#include "http/low_delay_tcp_server.h"

#include <unistd.h>

#include <cstdio>

namespace zelmo::gateway {

GatewayServer* HttpWorkers::makeServer(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, int descriptor,
                                       const SetUp& setUp) {
    auto* server = new GatewayServer(authenticator, maxBodyBytes);
    auto* tcp = new LowDelayTcpServer(server);
    if (!tcp->setSocketDescriptor(descriptor)) {
        std::fprintf(stderr, "zelmo-gateway: cannot serve on a listener: %s\n", qPrintable(tcp->errorString()));
        ::close(descriptor);
    }
    server->bind(tcp);
    setUp(*server);
    return server;
}

HttpWorkers::HttpWorkers(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, std::vector<int> descriptors,
                         bool threaded, const SetUp& setUp) {
    if (!threaded) {
        m_here.reset(makeServer(authenticator, maxBodyBytes, descriptors.at(0), setUp));
        return;
    }
    for (int descriptor : descriptors) {
        auto worker = std::make_unique<Worker>();
        worker->thread.setObjectName(QStringLiteral("http"));
        worker->home.moveToThread(&worker->thread);
        worker->thread.start();
        Worker* raw = worker.get();
        QMetaObject::invokeMethod(
            &worker->home,
            [&, raw, descriptor] { raw->server = makeServer(authenticator, maxBodyBytes, descriptor, setUp); },
            Qt::BlockingQueuedConnection);
        m_workers.push_back(std::move(worker));
    }
}

HttpWorkers::~HttpWorkers() {
    for (const auto& worker : m_workers) {
        QMetaObject::invokeMethod(&worker->home, [raw = worker.get()] { delete raw->server; }, Qt::BlockingQueuedConnection);
        worker->thread.quit();
        worker->thread.wait();
    }
}

}  // namespace zelmo::gateway
