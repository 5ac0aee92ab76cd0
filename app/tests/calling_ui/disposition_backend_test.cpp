/*
 * Runs the disposition repository against a real backend: rows are planted with direct SQL, the
 * repository acts as a signed-in user, and its effect is checked through its results or with SQL
 * again. Planted rows carry a tag in their notes, which the tests filter by and the teardown
 * deletes by. A call log has to be created first, since callbacks refer to it.
 */
#include "features/softphone/data/disposition_repository.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

class DispositionBackendTest : public zelmo::testing::BackendTest {
protected:
    void TearDown() override {
        // With an empty tag the deletes would match rows of others whose notes are empty, so they
        // are skipped.
        if (!m_tag.isEmpty()) {
            // Callbacks go before call logs because they point at a log through call_log_id.
            BackendDatabase::query("delete from public.callbacks where notes = $1", {m_tag});
            // Also matched by number, since saving a disposition rewrites a log's notes. The
            // number is built from the tag: one ending in 0042 gives +12125550042.
            BackendDatabase::query("delete from public.call_logs where notes = $1 or to_number = $2",
                                   {m_tag, QStringLiteral("+1212555") + m_tag.right(4)});
        }
    }

    // A call log of the agent, tagged so the test can find and remove it.
    QString agentCallLog() {
        const QString agentId =
            BackendDatabase::query("select id from auth.users where email = $1", {account(QStringLiteral("agent")).email})
                .value(0)
                .value(0);
        return BackendDatabase::query("insert into public.call_logs (user_id, direction, to_number, status, notes) "
                                      "values ($1, 'outbound', $2, 'completed', $3) returning id",
                                      {agentId, QStringLiteral("+1212555") + m_tag.right(4), m_tag})
            .value(0)
            .value(0);
    }

    // The test framework creates a new fixture object for each test, so each one gets its own tag.
    QString m_tag = uniqueTag();
};

TEST_F(DispositionBackendTest, DueCallbacksAreAllPendingOnesOverdueFirstThenSoonest) {
    const QString logId = agentCallLog();
    // Minutes from now, inserted out of order: two overdue, one due in 16 minutes, the rest days away,
    // more of them than a card or a first page holds.
    QList<int> minutes{24 * 60 * 3, -60, 16, -2 * 24 * 60};
    // Days 4 to 26 add 23 callbacks to the four above, 27 in all.
    for (int day = 4; day < 27; ++day) {
        minutes.append(day * 24 * 60);
    }
    // The offset travels as text and is cast back to a number in SQL. The times count from the
    // database's clock, which is why the checks below leave some slack.
    for (const int offset : minutes) {
        BackendDatabase::query("insert into public.callbacks (call_log_id, scheduled_for, notes, status) "
                               "values ($1, now() + make_interval(mins => $2::int), $3, 'pending')",
                               {logId, QString::number(offset), m_tag});
    }
    // The admin reads callbacks that hang on the agent's call log, so this also covers seeing
    // those of another user.
    const auto admin = signedIn(QStringLiteral("admin"));
    DispositionRepository repository(*admin);
    const std::vector<DueCallback> due = zelmo::testing::await(repository.dueCallbacks());
    // Order is checked over the full list, including callbacks that other data may have left in
    // the database.
    EXPECT_TRUE(std::is_sorted(due.begin(), due.end(), [](const DueCallback& a, const DueCallback& b) {
        return a.scheduledFor < b.scheduledFor;
    }));
    std::vector<DueCallback> ours;
    std::copy_if(due.begin(), due.end(), std::back_inserter(ours), [this](const DueCallback& c) { return c.notes == m_tag; });
    // An equal count shows that no page limit cut the list short, and it guards the indexing
    // below.
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(minutes.size()));
    const QDateTime now = QDateTime::currentDateTime();
    // Sorted, the offsets begin at -2880, -60, 16 and 4320 minutes. The first is therefore more
    // than a day past and the fourth more than two days ahead, while the 17 minute bound leaves
    // one minute of tolerance for the third.
    EXPECT_LT(ours[0].scheduledFor, now.addDays(-1)) << "the longest overdue first";
    EXPECT_LT(ours[1].scheduledFor, now);
    EXPECT_LT(ours[2].scheduledFor, now.addSecs(17 * 60)) << "then the one due in 16 minutes";
    EXPECT_GT(ours[3].scheduledFor, now.addDays(2));

    zelmo::testing::await(repository.completeCallback(ours.front().id));
    // The database returns booleans as text, so a filled completed_at reads as "t".
    EXPECT_EQ(BackendDatabase::query("select status, completed_at is not null from public.callbacks where id = $1",
                                     {ours.front().id})
                  .value(0),
              (QStringList{QStringLiteral("completed"), QStringLiteral("t")}));
}

TEST_F(DispositionBackendTest, SaveRecordsTheOutcomeAndTheCallbackInUtc) {
    const QString logId = agentCallLog();
    const auto agent = signedIn(QStringLiteral("agent"));
    DispositionRepository repository(*agent);
    const std::vector<CallDisposition> outcomes = zelmo::testing::await(repository.list());
    // The outcome comes from the backend's own list, which has to contain this label for the test
    // to go on.
    const auto interested = std::find_if(outcomes.begin(), outcomes.end(),
                                         [](const CallDisposition& d) { return d.label == QStringLiteral("Interested"); });
    ASSERT_NE(interested, outcomes.end());

    // 15:30 picked on a clock at UTC+2.
    const QDateTime callback(QDate(2099, 3, 6), QTime(15, 30), QTimeZone(2 * 3600));
    zelmo::testing::await(repository.save(logId, *interested, m_tag, callback, std::nullopt));
    EXPECT_EQ(BackendDatabase::query("select disposition, notes from public.call_logs where id = $1", {logId}).value(0),
              (QStringList{QStringLiteral("Interested"), m_tag}));
    // The whole result is compared, so exactly one callback may exist for the log. 15:30 less the
    // two hour offset is 13:30 in UTC.
    EXPECT_EQ(BackendDatabase::query("select to_char(scheduled_for at time zone 'UTC', 'YYYY-MM-DD HH24:MI'), status "
                                     "from public.callbacks where call_log_id = $1",
                                     {logId}),
              (QList<QStringList>{{QStringLiteral("2099-03-06 13:30"), QStringLiteral("pending")}}));
}

}  // namespace
