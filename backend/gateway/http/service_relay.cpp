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

QCoro::Task<HttpReply> ServiceRelay::answerHere(HttpRequest request) {
    if (m_asyncService) {
        co_return co_await m_asyncService->handle(std::move(request));
    }
    co_return m_service->handle(request);
}

QCoro::Task<HttpReply> ServiceRelay::handle(HttpRequest request) {
    if (m_budget && request.callerIsUser) {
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
    {
        QMutexLocker lock(&m_mutex);
        if (m_waiting >= m_bounds.maxWaiting) {
            co_return HttpReply::busy();
        }
        ++m_waiting;
        auto turn = std::find_if(m_turns.begin(), m_turns.end(), [&](const Turn& t) { return t.caller == request.caller; });
        if (turn == m_turns.end()) {
            turn = m_turns.insert(m_turns.end(), Turn{request.caller, {}});
        }
        turn->requests.push_back(Waiting{std::move(request), promise, m_bounds.clock->now()});
    }
    // One call per request: each answers whichever request's turn it is by then.
    QMetaObject::invokeMethod(&m_home, [this] { answerNext(); }, Qt::QueuedConnection);
    co_return co_await std::move(reply);
}

void ServiceRelay::answerNext() {
    Waiting next;
    {
        QMutexLocker lock(&m_mutex);
        if (m_turns.empty()) {
            return;
        }
        const auto turn = m_turns.begin();
        next = std::move(turn->requests.front());
        turn->requests.pop_front();
        if (turn->requests.empty()) {
            m_turns.erase(turn);
        } else {
            m_turns.splice(m_turns.end(), m_turns, turn);  // the other callers' turn first
        }
        --m_waiting;
    }
    if (next.request.clientGone()) {
        settleWith(*next.promise, HttpReply::empty(499));  // nobody to answer, and nothing is started
    } else if (next.queuedAt.msecsTo(m_bounds.clock->now()) > m_bounds.deadline.count()) {
        settleWith(*next.promise, HttpReply::busy());
    } else {
        // What the service takes of this thread is what runs before the answer first waits.
        const QString caller = next.request.callerIsUser && m_budget ? next.request.caller : QString();
        QElapsedTimer held;
        held.start();
        settle(answerHere(std::move(next.request)), next.promise);
        if (!caller.isEmpty()) {
            m_budget->charge(caller, held);
        }
    }
}

}  // namespace zelmo::gateway
