#include "http/service_relay.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThread>

#include <algorithm>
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

FairShareQueue::Standing ServiceRelay::standingIn(CallerTimeBudget* budget) {
    if (budget == nullptr) {
        return {};
    }
    return [budget](const QString& caller) -> qint64 { return budget->standing(caller).count(); };
}

QCoro::Task<HttpReply> ServiceRelay::answerHere(HttpRequest request) {
    if (m_asyncService) {
        co_return co_await m_asyncService->handle(std::move(request));
    }
    co_return m_service->handle(request);
}

QCoro::Task<HttpReply> ServiceRelay::handle(HttpRequest request) {
    if (m_budget && !request.callerIsService) {
        if (std::optional<HttpReply> refused = co_await m_budget->holdBack(request.caller, request, m_bounds.deadline)) {
            co_return std::move(*refused);
        }
    }
    if (QThread::currentThread() == m_home.thread()) {
        co_return co_await answerHere(std::move(request));
    }
    auto promise = std::make_shared<QPromise<HttpReply>>();
    QFuture<HttpReply> reply = promise->future();
    promise->start();
    const QString caller = request.caller;
    const bool anonymous = request.anonymousCaller();
    // The job runs in the request's turn (on whichever thread gave the last slot back) and hands the
    // request to the service's thread, which gives the slot back once the request is answered there.
    auto inTurn = [this, promise, request = std::move(request), queuedAt = m_bounds.clock->now()] {
        QMetaObject::invokeMethod(
            &m_home, [this, promise, request, queuedAt] { answerInTurn(request, promise, queuedAt); }, Qt::QueuedConnection);
    };
    if (!m_turns.submit(caller, anonymous, std::move(inTurn))) {
        co_return HttpReply::busy();
    }
    co_return co_await std::move(reply);
}

void ServiceRelay::answerInTurn(HttpRequest request, const std::shared_ptr<QPromise<HttpReply>>& promise, const QDateTime& queuedAt) {
    const QString caller = request.caller;
    if (request.clientGone()) {
        settleWith(*promise, HttpReply::empty(499));  // nobody to answer, and nothing is started
    } else if (queuedAt.msecsTo(m_bounds.clock->now()) > m_bounds.deadline.count()) {
        settleWith(*promise, HttpReply::busy());
    } else {
        // What the service takes of this thread is what runs before the answer first waits.
        const bool charged = m_budget && !request.callerIsService;
        QElapsedTimer held;
        held.start();
        settle(answerHere(std::move(request)), promise);
        if (charged) {
            m_budget->charge(caller, std::max(std::chrono::microseconds(held.nsecsElapsed() / 1000), m_leastCharge));
        }
    }
    m_turns.finished(caller);
}

}  // namespace zelmo::gateway
