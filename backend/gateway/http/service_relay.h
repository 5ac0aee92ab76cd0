#pragma once

#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/fair_share_queue.h"
#include "http/http_service.h"
#include "http/queue_bounds.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QObject>

#include <memory>

namespace zelmo::gateway {

// A service that is not thread-safe (it shares the main database connection, rate limits, sessions),
// offered to the threads that serve HTTP: each request is answered on the thread the relay was made
// on, one at a time, and the reply is handed back to the asking thread. Waiting requests take turns by
// caller (HttpRequest::caller) in a FairShareQueue of one slot, each caller's in the order they came,
// so one caller's flood of slow requests delays another's by one request at a time, and callers
// without a user take turns apart from signed-in users. A request made on the service's own thread is
// answered directly.
//
// What waits is bounded (QueueBounds: in all, per caller, and for callers without a user together):
// past a bound, or past its deadline when its turn comes, a request is answered 503 without reaching
// the service, and one whose client has gone by then is dropped unanswered, so a write the client gave
// up on (and may retry) never runs. With a `budget`, every caller but the service key's holder (a
// signed-in user, else its address) is charged the time its requests hold the service's thread, and
// one over its due waits before it joins the turns, where the caller who owes the least goes first. A
// request is charged at least `leastCharge`: an asynchronous service also takes the thread's time when
// what it waited for answers (a provider's reply read and rewritten), which the relay does not see.
class ServiceRelay final : public AsyncHttpService {
public:
    explicit ServiceRelay(HttpService& service, QueueBounds bounds = {}, CallerTimeBudget* budget = nullptr)
        : m_service(&service), m_bounds(bounds), m_budget(budget), m_turns(1, 1, bounds, standingIn(budget)) {}
    explicit ServiceRelay(AsyncHttpService& service, QueueBounds bounds = {}, CallerTimeBudget* budget = nullptr,
                          std::chrono::microseconds leastCharge = {})
        : m_asyncService(&service), m_bounds(bounds), m_budget(budget), m_leastCharge(leastCharge),
          m_turns(1, 1, bounds, standingIn(budget)) {}

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    // The next turn goes to the waiting caller who owes the budget the least time.
    static FairShareQueue::Standing standingIn(CallerTimeBudget* budget);
    QCoro::Task<HttpReply> answerHere(HttpRequest request);
    // Runs on the service's thread, in the request's turn: answers it, or turns it away.
    void answerInTurn(HttpRequest request, const std::shared_ptr<QPromise<HttpReply>>& promise, const QDateTime& queuedAt);

    HttpService* m_service = nullptr;
    AsyncHttpService* m_asyncService = nullptr;
    const QueueBounds m_bounds;
    CallerTimeBudget* const m_budget;
    const std::chrono::microseconds m_leastCharge{0};
    FairShareQueue m_turns;
    QObject m_home;  // lives on the service's thread
};

}  // namespace zelmo::gateway
