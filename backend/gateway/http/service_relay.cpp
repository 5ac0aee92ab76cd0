#include "http/service_relay.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>

namespace zelmo::gateway {
namespace {

// Answers on this thread and settles the asker's promise, with the reply or the failure.
QCoro::Task<> settle(QCoro::Task<HttpReply> answer, std::shared_ptr<QPromise<HttpReply>> promise) {
    try {
        promise->addResult(co_await std::move(answer));
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

void settleWith(QPromise<HttpReply>& promise, HttpReply reply) {
    promise.addResult(std::move(reply));
    promise.finish();
}

}  // namespace

QCoro::Task<HttpReply> ServiceRelay::answerHere(HttpRequest request) {
    if (m_asyncService) {
        co_return co_await m_asyncService->handle(std::move(request));
    }
    co_return m_service->handle(request);
}

QCoro::Task<HttpReply> ServiceRelay::handle(HttpRequest request) {
    if (QThread::currentThread() == m_home.thread()) {
        co_return co_await answerHere(std::move(request));
    }
    if (m_waiting.fetch_add(1) >= m_bounds.maxWaiting) {
        --m_waiting;
        co_return HttpReply::busy();
    }
    auto promise = std::make_shared<QPromise<HttpReply>>();
    QFuture<HttpReply> reply = promise->future();
    promise->start();
    const QDateTime queuedAt = m_bounds.clock->now();
    QMetaObject::invokeMethod(
        &m_home,
        [this, promise, queuedAt, request = std::move(request)]() mutable {
            --m_waiting;
            if (request.clientGone()) {
                settleWith(*promise, HttpReply::empty(499));  // nobody to answer, and nothing is started
            } else if (queuedAt.msecsTo(m_bounds.clock->now()) > m_bounds.deadline.count()) {
                settleWith(*promise, HttpReply::busy());
            } else {
                settle(answerHere(std::move(request)), promise);
            }
        },
        Qt::QueuedConnection);
    co_return co_await std::move(reply);
}

}  // namespace zelmo::gateway
