/*
 * Reads and writes the stored analysis of recorded calls in one table, and asks an edge function
 * to produce one. Reading fetches the row with its child rows in a single query and hands it to
 * ConversationAi::fromMap. Both review writes first get the signed-in user's id, so nothing is
 * sent without one, then stamp the row with that id and the current UTC time and go through
 * update(), which filters by the row's id.
 */
#include "features/ai_assistant/data/ai_assistant_repository.h"

#include "core/data/function_reply.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("conversation_ai_analysis");
// The names in parentheses embed child tables, which arrive as lists inside the row under the same
// names. ConversationAi::fromMap looks them up by these keys, so a renamed column needs a change
// there too.
const QString kColumns = QStringLiteral(
    "id,processing_status,review_status,transcript,detected_language,summary,outcome,disposition,primary_intent,"
    "sentiment,priority,callback_required,callback_at,callback_reason,next_best_action,last_error,"
    "conversation_topics(topic,confidence),conversation_action_items(id,description,status,priority,due_at)");

}  // namespace

QCoro::Task<std::optional<ConversationAi>> AiAssistantRepository::forCall(QString callLogId) {
    return asAppFailure([this,
                         callLogId = std::move(callLogId)]() mutable -> QCoro::Task<std::optional<ConversationAi>> {
        QCoro::Task<Json> read = m_client.from(kTable).select(kColumns).eq(QStringLiteral("call_id"), callLogId).maybeSingle();
        const Json row = co_await std::move(read);
        if (row.is_null()) {
            co_return std::nullopt;
        }
        // Parsing inside the wrapped body means that a column of the wrong type also surfaces as
        // AppFailure.
        co_return ConversationAi::fromMap(row);
    });
}

QCoro::Task<> AiAssistantRepository::processCall(QString callLogId) {
    QCoro::Task<Json> invoke =
        m_client.functions().invoke(QStringLiteral("process-conversation-ai"), Json{{"call_id", callLogId.toStdString()}});
    const Json reply = co_await std::move(invoke);
    // The function can answer normally and still carry an "error" in its reply, so a completed
    // call alone does not mean success.
    FunctionReply::throwIfError(reply);
}

QCoro::Task<> AiAssistantRepository::markReviewed(QString analysisId) {
    const QString userId = signedInUser();
    QCoro::Task<> write = update(std::move(analysisId), Json{{"review_status", "reviewed"},
                                                              {"reviewed_by", userId.toStdString()},
                                                              {"reviewed_at", now().toStdString()}});
    co_await std::move(write);
}

QCoro::Task<> AiAssistantRepository::review(ConversationAi analysis, QString summary, QString disposition, QString outcome,
                                            QString sentiment, QString priority) {
    const QString userId = signedInUser();
    const Json corrections{{"summary", summary.trimmed().toStdString()},
                           {"disposition", disposition.trimmed().toStdString()},
                           {"outcome", outcome.trimmed().toStdString()},
                           {"sentiment", sentiment.trimmed().toStdString()},
                           {"priority", priority.trimmed().toLower().toStdString()}};
    Json values = corrections;
    // The nested object holds just the five texts, the same ones as the columns: a priority typed
    // as " High " is stored as "high" in both places.
    values["human_corrections"] = corrections;
    values["review_status"] = "corrected";
    values["reviewed_by"] = userId.toStdString();
    values["reviewed_at"] = now().toStdString();
    QCoro::Task<> write = update(analysis.id, std::move(values));
    co_await std::move(write);
}

QCoro::Task<> AiAssistantRepository::update(QString analysisId, Json values) {
    QCoro::Task<Json> write = m_client.from(kTable).update(std::move(values)).eq(QStringLiteral("id"), analysisId).execute();
    co_await std::move(write);
}

QString AiAssistantRepository::signedInUser() const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    if (!userId) {
        throw AppFailure(QStringLiteral("Not authenticated"));
    }
    return *userId;
}

QString AiAssistantRepository::now() const {
    // 14:30 at UTC+2 is written as 12:30 with milliseconds and a trailing Z.
    return m_clock.now().toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace zelmo
