/*
 * Builds an analysis, with its topics and action items, from one JSON row and classifies its
 * processing status. fromMap reads the columns by name through RowReader, and childrenOf hands
 * each object in a child list to that item type's own fromMap. A wrong type in one child therefore
 * throws out of the whole conversion.
 */
#include "features/ai_assistant/domain/conversation_ai.h"

#include "core/data/row_reader.h"

namespace zelmo {
namespace {

// The object items of a child list, in order.
template <class Item>
std::vector<Item> childrenOf(const RowReader& reader, const char* key) {
    std::vector<Item> items;
    // Without a list the vector stays empty; a list of two objects with a null between them gives
    // two items.
    if (const Json* list = reader.list(key)) {
        for (const Json& item : *list) {
            if (item.is_object()) {
                items.push_back(Item::fromMap(item));
            }
        }
    }
    return items;
}

}  // namespace

ConversationAi ConversationAi::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("conversation_ai_analysis"));
    ConversationAi analysis;
    analysis.id = reader.requiredText("id");
    // A row without a status counts as "queued", so isProcessing() is true for it and the dialog
    // keeps reading it again.
    analysis.processingStatus = reader.text("processing_status").value_or(QStringLiteral("queued"));
    analysis.reviewStatus = reader.text("review_status").value_or(QStringLiteral("pending"));
    analysis.callbackRequired = reader.boolean("callback_required").value_or(false);
    analysis.transcript = reader.text("transcript");
    analysis.detectedLanguage = reader.text("detected_language");
    analysis.summary = reader.text("summary");
    analysis.outcome = reader.text("outcome");
    analysis.disposition = reader.text("disposition");
    analysis.primaryIntent = reader.text("primary_intent");
    analysis.sentiment = reader.text("sentiment");
    analysis.priority = reader.text("priority");
    analysis.callbackAt = reader.timestamp("callback_at");
    analysis.callbackReason = reader.text("callback_reason");
    analysis.nextBestAction = reader.text("next_best_action");
    analysis.lastError = reader.text("last_error");
    analysis.topics = childrenOf<AiTopic>(reader, "conversation_topics");
    analysis.actionItems = childrenOf<AiActionItem>(reader, "conversation_action_items");
    return analysis;
}

bool ConversationAi::isProcessing() const {
    // Any other status, an unfamiliar one included, counts as no longer in progress.
    return processingStatus == QLatin1String("queued") || processingStatus == QLatin1String("transcribing") ||
           processingStatus == QLatin1String("analyzing");
}

}  // namespace zelmo
