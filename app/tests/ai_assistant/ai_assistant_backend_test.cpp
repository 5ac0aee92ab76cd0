/*
 * Runs AiAssistantRepository against a real backend, with rows prepared and checked by direct SQL
 * and the repository calls made by signed-in clients. Each test inserts a call of the agent,
 * mostly with an analysis, acts through the repository, then compares what it returned or what the
 * tables now hold. Going around the repository for setup and checks means that a mistake in it
 * cannot hide itself. The rows carry the test's tag in their notes, by which TearDown finds them.
 */
#include "core/errors/app_failure.h"
#include "features/ai_assistant/data/ai_assistant_repository.h"

#include "supabase/errors.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include <QCoroTask>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// Supplies the rows the tests start from. agentCall() has to come before analysisOf(), which hangs
// an analysis on the id of an existing call.
class AiAssistantBackendTest : public zelmo::testing::BackendTest {
protected:
    void TearDown() override {
        BackendDatabase::query("delete from public.call_logs where notes = $1", {m_tag});
    }

    // Looks the id up by the account's email, because the ids belong to the database and are not
    // known to the test.
    QString userId(const QString& role) const {
        return BackendDatabase::query("select id from auth.users where email = $1", {account(role).email}).value(0).value(0);
    }
    // A completed call of the agent, tagged for clean-up.
    QString agentCall() {
        return BackendDatabase::query("insert into public.call_logs (user_id, direction, to_number, status, notes) "
                                      "values ($1, 'outbound', '+12125550142', 'completed', $2) returning id",
                                      {userId(QStringLiteral("agent")), m_tag})
            .value(0)
            .value(0);
    }
    // A finished analysis of the call with two topics and two action items.
    QString analysisOf(const QString& callId) {
        const QString id = BackendDatabase::query(
                               "insert into public.conversation_ai_analysis (call_id, processing_status, summary, priority, "
                               "callback_required, callback_at) values ($1, 'completed', 'Asked for a quote', 'normal', true, "
                               "'2026-03-06T13:00:00Z') returning id",
                               {callId})
                               .value(0)
                               .value(0);
        BackendDatabase::query("insert into public.conversation_topics (analysis_id, topic, confidence) "
                               "values ($1, 'Pricing', 0.9), ($1, 'Scheduling', 0.4)",
                               {id});
        // One item has a due time and the other null, so that reading covers both forms of the
        // column.
        BackendDatabase::query("insert into public.conversation_action_items (analysis_id, description, priority, due_at) "
                               "values ($1, 'Send the quote', 'high', '2026-03-07T09:00:00Z'), ($1, 'Confirm the date', 'normal', null)",
                               {id});
        return id;
    }

    // GoogleTest builds a new fixture for each test, so each test has its own tag and the clean-up
    // leaves other tests' calls alone.
    QString m_tag = uniqueTag();
};

TEST_F(AiAssistantBackendTest, TheAgentReadsTheAnalysisOfHisCallWithItsChildren) {
    const QString callId = agentCall();
    const QString id = analysisOf(callId);
    const auto agent = signedIn(QStringLiteral("agent"));
    AiAssistantRepository repository(*agent);

    const std::optional<ConversationAi> analysis = await(repository.forCall(callId));
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->id, id);
    EXPECT_FALSE(analysis->isProcessing());
    EXPECT_EQ(analysis->summary, QStringLiteral("Asked for a quote"));
    // Stored as 13:00 UTC. QDateTime compares instants, so the check holds in whatever zone the
    // test machine runs.
    EXPECT_EQ(analysis->callbackAt, QDateTime(QDate(2026, 3, 6), QTime(13, 0), Qt::UTC).toLocalTime());
    ASSERT_EQ(analysis->topics.size(), 2u);
    ASSERT_EQ(analysis->actionItems.size(), 2u);
    QStringList topics{analysis->topics[0].topic, analysis->topics[1].topic};
    // Sorted because this test does not rely on the order in which the backend returns child rows.
    topics.sort();
    EXPECT_EQ(topics, (QStringList{"Pricing", "Scheduling"}));
    for (const AiActionItem& item : analysis->actionItems) {
        // Checks both directions at once: "Send the quote" must have a due time and "Confirm the
        // date" must not.
        EXPECT_EQ(item.dueAt.has_value(), item.description == QLatin1String("Send the quote"));
    }

    // A call that was never analysed gives an empty result, not an exception.
    EXPECT_FALSE(await(repository.forCall(agentCall())));
    // Another user's call reads as no analysis, never as someone else's result.
    const auto member = signedIn(QStringLiteral("member"));
    EXPECT_FALSE(await(AiAssistantRepository(*member).forCall(callId)));
    // In contrast to a call without an analysis, an id the database cannot parse must surface as
    // an AppFailure with a message; another exception type would escape the handler and fail the
    // test.
    try {
        await(repository.forCall(QStringLiteral("not-a-uuid")));
        ADD_FAILURE() << "a malformed id is a backend error";
    } catch (const AppFailure& failure) {
        EXPECT_FALSE(failure.message().isEmpty());
    }
}

TEST_F(AiAssistantBackendTest, ReviewsWriteTheCorrectionsAndTheReviewer) {
    const QString id = analysisOf(agentCall());
    const auto agent = signedIn(QStringLiteral("agent"));
    AiAssistantRepository repository(*agent);
    // Only the id is filled in, so the summary "Asked for a quote" exists in the database row but
    // not in this object.
    const ConversationAi analysis = ConversationAi::fromMap(Json{{"id", id.toStdString()}});

    // The inputs carry stray blanks and a capital on purpose. All five are trimmed and the
    // priority is also put in lower case, so "  High " is stored as "high", while " Callback "
    // keeps its capital. The blank summary is a correction too: it replaces the stored text with
    // an empty one.
    await(repository.review(analysis, QStringLiteral("   "), QStringLiteral(" Callback "), QStringLiteral("Interested"),
                            QStringLiteral("positive "), QStringLiteral("  High ")));
    // The corrections are compared as jsonb inside the query, so key order and spacing do not
    // matter; a true result comes back as the text "t".
    EXPECT_EQ(BackendDatabase::query("select summary, disposition, outcome, sentiment, priority, review_status, reviewed_by, "
                                     "reviewed_at is not null, human_corrections = $2::jsonb from public.conversation_ai_analysis "
                                     "where id = $1",
                                     {id, QStringLiteral(R"({"summary": "", "disposition": "Callback", "outcome": "Interested",
                                                             "sentiment": "positive", "priority": "high"})")})
                  .value(0),
              (QStringList{"", "Callback", "Interested", "positive", "high", "corrected", userId(QStringLiteral("agent")), "t", "t"}));

    // Confirming afterwards keeps the corrected values (super admins may review every call).
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    await(AiAssistantRepository(*superAdmin).markReviewed(id));
    // The status and the reviewer change, while the priority must still be the corrected "high"
    // and not the "normal" it was inserted with.
    EXPECT_EQ(BackendDatabase::query("select review_status, reviewed_by, priority from public.conversation_ai_analysis where id = $1",
                                     {id})
                  .value(0),
              (QStringList{"reviewed", userId(QStringLiteral("super_admin")), "high"}));

    const auto nobody = newClient();
    EXPECT_THROW(await(AiAssistantRepository(*nobody).markReviewed(id)), AppFailure);
    // A failure alone would not show that nothing was written, so the row is read again and must
    // still name the super admin.
    EXPECT_EQ(BackendDatabase::query("select reviewed_by from public.conversation_ai_analysis where id = $1", {id}).value(0).value(0),
              userId(QStringLiteral("super_admin")));
}

TEST_F(AiAssistantBackendTest, ProcessingACallNeedsARecordingAndQueuesTheAnalysis) {
    const QString callId = agentCall();
    const auto agent = signedIn(QStringLiteral("agent"));
    AiAssistantRepository repository(*agent);
    // The refusal arrives as supabase::FunctionError with the HTTP status and the reply's details,
    // not as the AppFailure used elsewhere in these tests.
    try {
        await(repository.processCall(callId));
        ADD_FAILURE() << "a call without a recording cannot be analysed";
    } catch (const supabase::FunctionError& error) {
        EXPECT_GE(error.status(), 400);
        EXPECT_TRUE(error.details().contains("error"));
    }

    // A recordings row is what separates this second attempt from the refused one; the call and
    // the user are the same.
    BackendDatabase::query("insert into public.recordings (call_log_id, duration_seconds, format, expires_at) "
                           "values ($1, 30, 'wav', now() + interval '30 days')",
                           {callId});
    await(repository.processCall(callId));
    const std::optional<ConversationAi> analysis = await(repository.forCall(callId));
    ASSERT_TRUE(analysis);
    // Both outcomes are accepted, since the test needs an analysis to have been created for the
    // call and not one that succeeds. The status is printed if it is something else.
    EXPECT_TRUE(analysis->isProcessing() || analysis->isFailed()) << analysis->processingStatus.toStdString();
}

}  // namespace
