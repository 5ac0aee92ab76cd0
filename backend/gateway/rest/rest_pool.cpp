/*
 * Answers requests that fail authentication itself and passes the others to a connection pool,
 * which gets a factory for building a RestService on a connection.
 */
#include "rest/rest_pool.h"

#include "rest/rest_service.h"

namespace zelmo::gateway {

RestPool::RestPool(const QByteArray& conninfo, const SchemaCatalog& catalog, const RequestAuthenticator& authenticator, const AnswerBounds& bounds,
                   int connections, const PoolLimits& limits, CallerTimeBudget& budget, HeavyWorkSlots& heavySlots)
    : m_authenticator(authenticator),
      m_pool(conninfo, connections, limits, &budget, &heavySlots, [&catalog, &authenticator, bounds](PgConnection& connection) {
          // `bounds` is copied into the factory; the catalog and authenticator are held by
          // reference and must outlive its use.
          return std::make_unique<RestService>(connection, catalog, authenticator, bounds);
      }) {}

QCoro::Task<HttpReply> RestPool::handle(HttpRequest request) {
    if (const auto auth = m_authenticator.authenticate(request); !auth.identity) {
        co_return RestService::refusal(auth);
    }
    co_return co_await m_pool.handle(std::move(request));
}

}  // namespace zelmo::gateway
