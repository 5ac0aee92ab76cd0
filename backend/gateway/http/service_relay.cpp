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
    auto promise = std::make_shared<QPromise<HttpReply>>();
    QFuture<HttpReply> reply = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        &m_home, [this, promise, request = std::move(request)]() mutable { settle(answerHere(std::move(request)), promise); },
        Qt::QueuedConnection);
    co_return co_await std::move(reply);
}

}  // namespace zelmo::gateway
