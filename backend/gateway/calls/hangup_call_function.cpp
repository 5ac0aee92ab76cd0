#include "calls/hangup_call_function.h"

#include "calls/call_request.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> HangupCallFunction::invoke(FunctionCall call) {
    const CallRequest request(call.body);
    const QString callLogId = request.uuid("call_log_id");
    // Any instant is taken: the database holds it within the call's start and the close, so a softphone
    // whose clock runs ahead still closes its call.
    const auto answeredAt = request.optionalTimestamp("answered_at");
    // The live board's "End call" is a supervisor's action, recorded also for their own call.
    const bool fromLiveBoard = request.flag("from_live_board");
    const Json target = [&] {
        try {
            return m_store.callForAction(call.identity, callLogId, true);
        } catch (const FunctionFailure& failure) {
            if (failure.code() == "forbidden") {  // neither the call's agent nor a supervisor
                throw FunctionFailure(403, failure.code(), QStringLiteral("You cannot end this call."));
            }
            throw;
        }
    }();
    if (!target["open"].get<bool>()) {
        co_return HttpReply::json(200, Json{{"success", true}});
    }
    if (target["call_control_id"].is_string()) {
        QCoro::Task<bool> ending = m_provider.hangup(QString::fromStdString(target["call_control_id"].get<std::string>()));
        co_await std::move(ending);
    }
    m_store.close(call.identity, callLogId, answeredAt, QString::fromStdString(target.value("status", std::string())),
                  fromLiveBoard, call.request);
    co_return HttpReply::json(200, Json{{"success", true}});
}

}  // namespace zelmo::gateway
