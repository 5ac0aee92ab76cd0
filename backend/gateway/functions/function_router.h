#pragma once

#include "http/async_http_service.h"

#include <QHash>
#include <QString>

namespace zelmo::gateway {

// /functions/v1: a function answered somewhere of its own (route()) goes there, every other one to
// `others`.
class FunctionRouter final : public AsyncHttpService {
public:
    explicit FunctionRouter(AsyncHttpService& others) : m_others(others) {}

    // Calls of the function `name` go to `service`. Called before the router serves.
    void route(const QString& name, AsyncHttpService& service) { m_routes.insert(QLatin1Char('/') + name, &service); }

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    AsyncHttpService& m_others;
    QHash<QString, AsyncHttpService*> m_routes;  // by path below the prefix ("/name")
};

}  // namespace zelmo::gateway
