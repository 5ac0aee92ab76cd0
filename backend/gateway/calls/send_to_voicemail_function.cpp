/*
 * Moves a live call to voicemail, provider first and call log second, so a provider failure throws
 * before the log is touched. A call already closed is answered with success without asking the
 * provider.
 */
#include "calls/send_to_voicemail_function.h"

#include "calls/call_request.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> SendToVoicemailFunction::invoke(FunctionCall call) {
    const QString callLogId = CallRequest(call.body).uuid("call_log_id");
    const Json target = m_store.callForAction(call.identity, callLogId, false);
    if (!target["open"].get<bool>()) {
        co_return HttpReply::json(200, Json{{"success", true}});
    }
    // An open call can still lack a call-control id, and without one there is no leg to address.
    if (!target["call_control_id"].is_string()) {
        throw FunctionFailure(409, "no_provider_call", QStringLiteral("That call has not reached the telephony provider."));
    }
    QCoro::Task<bool> moving = m_provider.sendToVoicemail(QString::fromStdString(target["call_control_id"].get<std::string>()));
    // False means the leg ended first: the log stays unmarked, yet the reply is success.
    if (co_await std::move(moving)) {
        m_store.markVoicemail(call.identity, callLogId);
    }
    co_return HttpReply::json(200, Json{{"success", true}});
}

}  // namespace zelmo::gateway
