/*
 * Checks the client's call id and both numbers, then has the store register the call for the
 * caller; a bad key throws before the store is reached.
 */
#include "calls/register_outbound_intent_function.h"

#include "calls/call_request.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> RegisterOutboundIntentFunction::invoke(FunctionCall call) {
    const CallRequest request(call.body);
    const QString clientCallId = request.uuid("client_call_id");
    const QString to = request.phone("to_number");
    const auto from = request.optionalPhone("from_number");
    co_return HttpReply::json(200, m_store.registerOutbound(call.identity, clientCallId, to, from));
}

}  // namespace zelmo::gateway
