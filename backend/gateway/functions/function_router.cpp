/*
 * Picks the service by exact path before the request is moved into its handle().
 */
#include "functions/function_router.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> FunctionRouter::handle(HttpRequest request) {
    AsyncHttpService* service = m_routes.value(request.path, &m_others);
    co_return co_await service->handle(std::move(request));
}

}  // namespace zelmo::gateway
