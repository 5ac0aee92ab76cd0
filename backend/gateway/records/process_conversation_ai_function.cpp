/*
 * Checks which target the request names, validates its id and hands it to the queue under the
 * caller's identity. The job's state is answered at once, without waiting for the work.
 */
#include "records/process_conversation_ai_function.h"

#include "functions/function_failure.h"
#include "records/record_id.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> ProcessConversationAiFunction::invoke(FunctionCall call) {
    const auto given = [&call](const char* key) { return call.body.contains(key) && !call.body[key].is_null(); };
    // Equal means both or neither were given. A null counts as not given, so a null "call_id"
    // beside a "voicemail_id" is accepted.
    if (given("call_id") == given("voicemail_id")) {
        throw FunctionFailure::badInput("invalid_target", QStringLiteral("Send either \"call_id\" or \"voicemail_id\"."));
    }
    if (given("call_id")) {
        const QString id = RecordId::from(call.body, "call_id", QStringLiteral("Call"));
        co_return HttpReply::json(200, m_queue.queueCall(call.identity, id));
    }
    const QString id = RecordId::from(call.body, "voicemail_id", QStringLiteral("Voicemail"));
    co_return HttpReply::json(200, m_queue.queueVoicemail(call.identity, id));
}

}  // namespace zelmo::gateway
