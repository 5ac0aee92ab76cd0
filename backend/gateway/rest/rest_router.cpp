/*
 * Chooses the service while the request is still intact, then moves the request into it.
 */
#include "rest/rest_router.h"

#include "rest/rest_service.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> RestRouter::handle(HttpRequest request) {
    AsyncHttpService& pool = RestService::readsOnly(request) ? m_reads : m_writes;
    co_return co_await pool.handle(std::move(request));
}

}  // namespace zelmo::gateway
