/*
 * Pins down how ConversationAi::fromMap turns a backend row into a record, and which rows it
 * refuses. Missing values get defaults and unreadable times are dropped, but a value of the wrong
 * JSON type makes the whole row fail with RowTypeError. No backend is involved; each row is
 * written out as JSON.
 */
#include "features/ai_assistant/domain/conversation_ai.h"

#include "core/errors/row_type_error.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

TEST(ConversationAiRecordTest, MissingStatesReadAsQueuedAndPendingSoTheAnalysisIsInProgress) {
    const ConversationAi analysis = ConversationAi::fromMap(Json{{"id", "a1"}});
    EXPECT_EQ(analysis.processingStatus, QStringLiteral("queued"));
    EXPECT_EQ(analysis.reviewStatus, QStringLiteral("pending"));
    EXPECT_TRUE(analysis.isProcessing());
    // None of the optional fields may be filled and neither flag may be set; a single one would
    // make the whole expression true.
    EXPECT_FALSE(analysis.callbackRequired || analysis.summary || analysis.callbackAt || analysis.isReviewed());
    EXPECT_TRUE(analysis.topics.empty() && analysis.actionItems.empty());

    // Only the three listed working states count as in progress. An unknown one such as "archived"
    // reads as finished with, unlike a missing status, which reads as "queued".
    for (const auto& [status, processing] : {std::pair{"queued", true}, std::pair{"transcribing", true},
                                             std::pair{"analyzing", true}, std::pair{"failed", false},
                                             std::pair{"completed", false}, std::pair{"archived", false}}) {
        EXPECT_EQ(ConversationAi::fromMap(Json{{"id", "a"}, {"processing_status", status}}).isProcessing(), processing) << status;
    }
}

TEST(ConversationAiRecordTest, ChildListsKeepTheirOrderAndSkipItemsThatAreNotObjects) {
    // The text "stray" and the number 4 are not objects and are passed over. The topic that is
    // null belongs to a real object, so it stays, with an empty name. The due time "next week"
    // costs item i2 only that field, not its place in the list.
    const ConversationAi analysis = ConversationAi::fromMap(Json{
        {"id", "a1"},
        {"processing_status", "completed"},
        {"callback_at", "2026-03-06T15:00:00+02:00"},
        {"conversation_topics", Json::array({Json{{"topic", "Billing"}, {"confidence", 0.9}}, "stray", Json{{"topic", nullptr}}})},
        {"conversation_action_items",
         Json::array({Json{{"id", "i1"}, {"description", "Send quote"}, {"status", "open"}},
                      Json{{"id", "i2"}, {"priority", "high"}, {"due_at", "next week"}},
                      Json{{"id", "i3"}, {"due_at", "2026-03-07T09:00:00Z"}}, 4})}});
    EXPECT_EQ(analysis.topics, (std::vector<AiTopic>{{QStringLiteral("Billing")}, {QString()}}));
    ASSERT_EQ(analysis.actionItems.size(), 3u);
    // The row gives i1 no priority and no due time, so it takes "normal" and no value.
    EXPECT_EQ(analysis.actionItems[0],
              (AiActionItem{QStringLiteral("i1"), QStringLiteral("Send quote"), QStringLiteral("normal"), std::nullopt}));
    EXPECT_EQ(analysis.actionItems[1].priority, QStringLiteral("high"));
    EXPECT_FALSE(analysis.actionItems[1].dueAt) << "an unreadable due time is no due time";
    EXPECT_EQ(analysis.actionItems[2].dueAt, QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC).toLocalTime());
    // 15:00 at two hours ahead of UTC is 13:00 UTC.
    EXPECT_EQ(analysis.callbackAt, QDateTime(QDate(2026, 3, 6), QTime(13, 0), Qt::UTC).toLocalTime());
    EXPECT_FALSE(ConversationAi::fromMap(Json{{"id", "a"}, {"callback_at", "soon"}}).callbackAt);
}

TEST(ConversationAiRecordTest, WronglyTypedColumnsMakeTheRowMalformed) {
    // Each case spoils one column of a row that is otherwise valid. The last two go a level
    // deeper: a topic that is a number, and an action item without an id, although a missing
    // description is accepted.
    const std::vector<std::pair<const char*, Json>> cases{
        {"id", nullptr},
        {"summary", 3},
        {"callback_required", "true"},
        {"processing_status", Json::array()},
        {"conversation_topics", Json{{"topic", "Billing"}}},
        {"conversation_action_items", "none"},
        {"conversation_topics", Json::array({Json{{"topic", 5}}})},
        {"conversation_action_items", Json::array({Json{{"description", "no id"}}})},
    };
    for (const auto& [column, value] : cases) {
        Json row{{"id", "a1"}};
        // Assignment replaces the id in the first case and adds the column in the others.
        row[column] = value;
        EXPECT_THROW(ConversationAi::fromMap(row), RowTypeError) << column << " = " << value.dump();
    }
}

}  // namespace
