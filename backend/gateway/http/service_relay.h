#pragma once

#include "http/async_http_service.h"
#include "http/http_service.h"
#include "http/queue_bounds.h"

#include <QObject>

#include <atomic>

namespace zelmo::gateway {

// A service that is not thread-safe (it shares the main database connection, rate limits, sessions),
// offered to the threads that serve HTTP: each request is answered on the thread the relay was made
// on, one at a time and in the order the requests reach it, and the reply is handed back to the
// asking thread. A request made on the service's own thread is answered directly.
//
// What waits is bounded (QueueBounds): past the bound, or past its deadline when its turn comes, a
// request is answered 503 without reaching the service, and one whose client has gone by then is
// dropped unanswered, so a write the client gave up on (and may retry) never runs.
class ServiceRelay final : public AsyncHttpService {
public:
    explicit ServiceRelay(HttpService& service, QueueBounds bounds = {}) : m_service(&service), m_bounds(bounds) {}
    explicit ServiceRelay(AsyncHttpService& service, QueueBounds bounds = {})
        : m_asyncService(&service), m_bounds(bounds) {}

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    QCoro::Task<HttpReply> answerHere(HttpRequest request);

    HttpService* m_service = nullptr;
    AsyncHttpService* m_asyncService = nullptr;
    const QueueBounds m_bounds;
    std::atomic_int m_waiting{0};
    QObject m_home;  // lives on the service's thread
};

}  // namespace zelmo::gateway
