#pragma once

#include "http/async_http_service.h"
#include "http/http_service.h"

#include <QObject>

namespace zelmo::gateway {

// A service that is not thread-safe (it shares the main database connection, rate limits, sessions),
// offered to the threads that serve HTTP: each request is answered on the thread the relay was made
// on, one at a time and in the order the requests reach it, and the reply is handed back to the
// asking thread. A request made on the service's own thread is answered directly.
class ServiceRelay final : public AsyncHttpService {
public:
    explicit ServiceRelay(HttpService& service) : m_service(&service) {}
    explicit ServiceRelay(AsyncHttpService& service) : m_asyncService(&service) {}

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    QCoro::Task<HttpReply> answerHere(HttpRequest request);

    HttpService* m_service = nullptr;
    AsyncHttpService* m_asyncService = nullptr;
    QObject m_home;  // lives on the service's thread
};

}  // namespace zelmo::gateway
