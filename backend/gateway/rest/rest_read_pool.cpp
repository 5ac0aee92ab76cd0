#include "rest/rest_read_pool.h"

#include <QCoroFuture>
#include <QPromise>

namespace zelmo::gateway {
namespace {

constexpr qsizetype kLargeReplyBytes = 1024 * 1024;

}  // namespace

RestReadPool::RestReadPool(AsyncHttpService& writes, const QByteArray& conninfo, const SchemaCatalog& catalog,
                           const RequestAuthenticator& authenticator, int maxRows, int connections,
                           const ReadPoolLimits& limits, CallerTimeBudget& budget)
    : m_writes(writes), m_authenticator(authenticator), m_limits(limits),
      m_queue(connections, limits.share, limits.bounds.maxWaiting, limits.maxWaitingPerUser),
      m_budget(budget) {
    for (int i = 0; i < connections; ++i) {
        auto reader = std::make_unique<Reader>(conninfo, limits.statementTimeout, catalog, authenticator, maxRows);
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
    const QString userId = auth.identity->userId();
    // Callers without a user (the project keys) are told apart by role and address.
    const QString key = userId.isEmpty() ? auth.identity->role + QLatin1Char(' ') + request.remoteAddress : userId;
    if (!userId.isEmpty()) {
        if (std::optional<HttpReply> refused = co_await m_budget.holdBack(key, request, m_limits.bounds.deadline)) {
            co_return std::move(*refused);
        }
    }
    auto promise = std::make_shared<QPromise<HttpReply>>();
    QFuture<HttpReply> reply = promise->future();
    promise->start();
    const QDateTime queuedAt = m_limits.bounds.clock->now();
    auto read = [this, promise, key, userId, queuedAt, request = std::move(request), identity = *auth.identity] {
        // Runs on a reader thread with a connection held for `key` until finished().
        if (request.clientGone()) {
            promise->addResult(HttpReply::empty(499));
        } else if (queuedAt.msecsTo(m_limits.bounds.clock->now()) > m_limits.bounds.deadline.count()) {
            promise->addResult(HttpReply::busy());
        } else {
            QElapsedTimer held;
            held.start();
            try {
                promise->addResult(answerOnReader(request, identity));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            if (!userId.isEmpty()) {
                m_budget.charge(key, held);
            }
        }
        promise->finish();
        m_queue.finished(key);
    };
    if (!m_queue.submit(key, [this, read = std::move(read)] { m_threads.start(read); })) {
        co_return HttpReply::busy();
    }
    co_return co_await std::move(reply);
}

HttpReply RestReadPool::answerOnReader(const HttpRequest& request, const Identity& identity) {
    Reader* reader = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // The queue starts no more reads than there are readers, so one is idle unless a thread is
        // just giving its reader back.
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
        // libpq keeps its input buffer as large as the largest row it has read (a large reply is one
        // row): a fresh connection gives that memory back.
        if (reply.body.size() >= kLargeReplyBytes) {
            reader->connection.open();
        }
        giveBack();
        return reply;
    } catch (...) {
        giveBack();
        throw;
    }
}

}  // namespace zelmo::gateway
