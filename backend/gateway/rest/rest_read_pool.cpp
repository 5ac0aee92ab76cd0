#include "rest/rest_read_pool.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zelmo::gateway {

RestReadPool::RestReadPool(AsyncHttpService& writes, const QByteArray& conninfo, const SchemaCatalog& catalog,
                           const RequestAuthenticator& authenticator, int maxRows, int connections)
    : m_writes(writes), m_authenticator(authenticator) {
    for (int i = 0; i < connections; ++i) {
        auto reader = std::make_unique<Reader>(conninfo, catalog, authenticator, maxRows);
        reader->connection.open();
        m_idle.push_back(reader.get());
        m_readers.push_back(std::move(reader));
    }
    m_threads.setMaxThreadCount(std::max(connections, 1));
    m_threads.setExpiryTimeout(-1);
}

RestReadPool::~RestReadPool() {
    // Reads still running use the connections about to go.
    m_threads.waitForDone();
}

QCoro::Task<HttpReply> RestReadPool::handle(HttpRequest request) {
    if (m_readers.empty() || !RestService::readsOnly(request)) {
        co_return co_await m_writes.handle(std::move(request));
    }
    const auto auth = m_authenticator.authenticate(request);
    if (!auth.identity) {
        co_return RestService::refusal(auth);
    }
    QFuture<HttpReply> reply = QtConcurrent::run(&m_threads, [this, request = std::move(request), identity = *auth.identity] {
        return answerOnReader(request, identity);
    });
    co_return co_await std::move(reply);
}

HttpReply RestReadPool::answerOnReader(const HttpRequest& request, const Identity& identity) {
    Reader* reader = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // There are as many threads as readers, so one is idle unless a thread is just giving its
        // reader back.
        while (m_idle.empty()) {
            m_returned.wait(&m_mutex);
        }
        reader = m_idle.back();
        m_idle.pop_back();
    }
    const auto giveBack = [this, reader] {
        QMutexLocker lock(&m_mutex);
        m_idle.push_back(reader);
        m_returned.wakeOne();
    };
    try {
        HttpReply reply = reader->service.answer(request, identity);
        giveBack();
        return reply;
    } catch (...) {
        giveBack();
        throw;
    }
}

}  // namespace zelmo::gateway
