/*
 * Checks how Voicemail::fromMap reads a row given as JSON and which texts the resulting record
 * offers for display. Each test begins with the smallest row that parses, adds the columns under
 * test and looks at the record or at the error. Absent columns take defaults, whereas a value of
 * the wrong type raises RowTypeError.
 */
#include "features/voicemail/domain/voicemail.h"

#include "core/errors/row_type_error.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// The id and the creation time have no default: a null in either is rejected in the test of
// malformed rows below.
Json minimal() {
    return Json{{"id", "vm-1"}, {"created_at", "2026-03-05T10:00:00Z"}};
}

TEST(VoicemailRecordTest, MissingColumnsReadAsANewUnreadMessage) {
    const Voicemail voicemail = Voicemail::fromMap(minimal());
    EXPECT_EQ(voicemail.status, QStringLiteral("new"));
    EXPECT_FALSE(voicemail.isRead || voicemail.isArchived || voicemail.callbackRequired || voicemail.isCompleted());
    EXPECT_EQ(voicemail.fromNumber, QString());
    // The trailing Z means UTC. QDateTime compares points in time, so this holds in whatever zone
    // the test runs.
    EXPECT_EQ(voicemail.createdAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC).toLocalTime());
    EXPECT_FALSE(voicemail.aiSummary || voicemail.transcriptionConfidence || voicemail.contactName);
    EXPECT_TRUE(voicemail.aiActionItems.empty());
    EXPECT_EQ(voicemail.displayName(), QStringLiteral("Unknown caller"));

    Json row = minimal();
    // An explicit null in the list column must read just like a missing column.
    row["ai_action_items"] = nullptr;
    row["transcription_confidence"] = 1;  // a whole number is still a confidence
    const Voicemail nulls = Voicemail::fromMap(row);
    EXPECT_TRUE(nulls.aiActionItems.empty());
    EXPECT_EQ(nulls.transcriptionConfidence, 1.0);
}

TEST(VoicemailRecordTest, TheCallerIsTheTrimmedContactNameOnlyFromAnObject) {
    // A name that is blank or null counts as no name. An array or a bare string is not searched
    // for one, yet it does not make the row malformed either.
    const std::vector<std::pair<Json, QString>> cases{
        {Json{{"id", "c"}, {"name", "  Dana Reyes  "}}, QStringLiteral("Dana Reyes")},
        {Json{{"name", "   "}}, QStringLiteral("Unknown caller")},
        {Json{{"name", nullptr}}, QStringLiteral("Unknown caller")},
        {Json::array({Json{{"name", "Listed"}}}), QStringLiteral("Unknown caller")},
        {Json("Dana Reyes"), QStringLiteral("Unknown caller")},
    };
    for (const auto& [contacts, expected] : cases) {
        Json row = minimal();
        row["contacts"] = contacts;
        EXPECT_EQ(Voicemail::fromMap(row).displayName(), expected) << contacts.dump();
    }
}

TEST(VoicemailRecordTest, TheSummaryLineSaysWhereProcessingStands) {
    // A summary wins over the processing state, so a failed message that has one still shows it.
    // Without a summary, "failed" has its own line, and a missing status reads like one in
    // progress.
    const struct {
        Json status;
        Json summary;
        const char* line;
    } cases[] = {
        {nullptr, nullptr, "Processing message…"},
        {"analyzing", nullptr, "Processing message…"},
        {"failed", nullptr, "AI processing failed."},
        {"failed", "Caller wants a new time.", "Caller wants a new time."},
        {"completed", "Caller wants a new time.", "Caller wants a new time."},
    };
    for (const auto& c : cases) {
        Json row = minimal();
        row["processing_status"] = c.status;
        row["ai_summary"] = c.summary;
        // Set in each row to show that the stored error text does not reach the summary line.
        row["last_error"] = "The analysis service timed out.";
        const Voicemail voicemail = Voicemail::fromMap(row);
        EXPECT_EQ(voicemail.summaryLine(), QString::fromUtf8(c.line)) << c.status.dump();
        // This depends on the status alone: it is true for the failed row with a summary as well.
        EXPECT_EQ(voicemail.processingFailed(), c.status == "failed") << c.status.dump();
    }
}

TEST(VoicemailRecordTest, WronglyTypedColumnsMakeTheRowMalformed) {
    // Nothing is converted: the text "true" is no boolean and "0.9" no number. A contact name of 7
    // is an error too, although a null name is accepted.
    const std::vector<std::pair<const char*, Json>> cases{
        {"is_read", "true"},
        {"from_number", 2125550101},
        {"status", true},
        {"ai_summary", Json::array()},
        {"transcription_confidence", "0.9"},
        {"ai_action_items", "call back"},
        {"created_at", "yesterday"},
        {"created_at", 20260305},
        {"created_at", nullptr},
        {"id", nullptr},
        {"contacts", Json{{"name", 7}}},
    };
    for (const auto& [column, value] : cases) {
        // A fresh row for each case, so the one replaced column must be what causes the error.
        Json row = minimal();
        row[column] = value;
        EXPECT_THROW(Voicemail::fromMap(row), RowTypeError) << column << " = " << value.dump();
    }
}

TEST(VoicemailRecordTest, ActionItemsReadAsDescriptionsOrAsTheirText) {
    Json row = minimal();
    // A text description is used alone and "due" is dropped; a plain string stays as it is.
    // Anything else appears as compact JSON, including an object whose description is null, so no
    // item is lost.
    row["ai_action_items"] = Json::array({Json{{"description", "Send the quote"}, {"due", "today"}}, "Call back after 5pm",
                                          Json{{"task", "Refund"}}, Json{{"description", nullptr}}, 3});
    EXPECT_EQ(Voicemail::fromMap(row).actionItemLines(),
              (QStringList{QStringLiteral("Send the quote"), QStringLiteral("Call back after 5pm"),
                           QStringLiteral("{\"task\":\"Refund\"}"), QStringLiteral("{\"description\":null}"),
                           QStringLiteral("3")}));
}

}  // namespace
