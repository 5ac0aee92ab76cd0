#pragma once

#include "features/ai_assistant/domain/ai_action_item.h"
#include "features/ai_assistant/domain/ai_topic.h"

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The automated analysis of one recorded call ("conversation_ai_analysis") with its topics and
// suggested actions. The backend moves it through "queued", "transcribing" and "analyzing" to a
// finished state or "failed"; a person's review moves "review_status" from "pending" to "reviewed"
// (confirmed unchanged) or "corrected".
struct ConversationAi {
    QString id;
    QString processingStatus = QStringLiteral("queued");
    QString reviewStatus = QStringLiteral("pending");
    bool callbackRequired = false;
    std::optional<QString> transcript;
    std::optional<QString> detectedLanguage;
    std::optional<QString> summary;
    std::optional<QString> outcome;
    std::optional<QString> disposition;
    std::optional<QString> primaryIntent;
    std::optional<QString> sentiment;
    std::optional<QString> priority;
    std::optional<QDateTime> callbackAt;  // local time; none when absent or unreadable
    std::optional<QString> callbackReason;
    std::optional<QString> nextBestAction;
    std::optional<QString> lastError;
    std::vector<AiTopic> topics;            // in the order received; items that are not objects skipped
    std::vector<AiActionItem> actionItems;  // likewise

    // Strict like every row reader: a column of another type than above (a non-list for the child
    // lists) throws RowTypeError; the timestamps never fail.
    static ConversationAi fromMap(const Json& row);

    // "queued", "transcribing" or "analyzing".
    bool isProcessing() const;
    bool isFailed() const { return processingStatus == QLatin1String("failed"); }
    bool isReviewed() const { return reviewStatus == QLatin1String("reviewed"); }

    bool operator==(const ConversationAi&) const = default;
};

}  // namespace zelmo
