/*
 * Checks the ids and numbers a softphone reports for an inbound call and passes them to the store
 * with the caller's identity; the store's answer is the reply.
 */
#include "calls/register_inbound_invite_function.h"

#include "calls/call_request.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> RegisterInboundInviteFunction::invoke(FunctionCall call) {
    const CallRequest request(call.body);
    // Braced initialisers run in order, so a body with several bad keys is refused for the first
    // of them. A missing number becomes a null QString.
    InboundInvite invite{request.providerId("call_id"),
                         request.providerId("session_id"),
                         request.optionalProviderId("call_control_id"),
                         request.optionalProviderId("leg_id"),
                         request.optionalPhone("from_number").value_or(QString()),
                         request.optionalPhone("to_number").value_or(QString())};
    co_return HttpReply::json(200, m_store.registerInbound(call.identity, invite));
}

}  // namespace zelmo::gateway
