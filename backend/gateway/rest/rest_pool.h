#pragma once

#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/connection_pool.h"
#include "http/heavy_work_slots.h"
#include "http/pool_limits.h"
#include "http/request_authenticator.h"
#include "rest/answer_bounds.h"
#include "rest/schema_catalog.h"

namespace zelmo::gateway {

// /rest/v1 requests answered on a ConnectionPool of RestServices. The gateway keeps one pool for reads
// of tables and views and one for writes and rpc (RestRouter). A write answers only after its commit,
// so a read sent after that answer sees it on whichever connection it lands.
//
// A request without a valid token is refused on the serving thread, before it takes a turn. The
// catalog is not changed after loading, so every pool thread may read it.
class RestPool final : public AsyncHttpService {
public:
    // Opens `connections` (at least one) connections at once.
    RestPool(const QByteArray& conninfo, const SchemaCatalog& catalog, const RequestAuthenticator& authenticator, const AnswerBounds& bounds,
             int connections, const PoolLimits& limits, CallerTimeBudget& budget, HeavyWorkSlots& heavySlots);

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    const RequestAuthenticator& m_authenticator;
    ConnectionPool m_pool;
};

}  // namespace zelmo::gateway
