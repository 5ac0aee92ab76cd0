/*
 * Runs the reports repository against a real test database to check what plain counting tests
 * can't: that a day with more rows than one reply is read to its end, and that row access follows
 * the signed-in role. Each test fills one day with calls through direct SQL, asks for that day as
 * some user, and deletes the day afterwards.
 */
#include "features/reports/data/reports_repository.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// A day of 2001 that no other test's range reaches, filled with more calls than one reply holds.
class ReportsRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // Must equal the upper bound written out in the SQL series below.
    static constexpr int kCalls = 2500;

    void SetUp() override {
        BackendTest::SetUp();
        // The current second picks one of 3000 days, from 1 January 2001 to 19 March 2009, so runs
        // close together seldom share a day.
        m_day = QDate(2001, 1, 1).addDays(static_cast<int>(QDateTime::currentSecsSinceEpoch() % 3000));
        // One call a second from local midnight, so the last starts at 00:41:40, well inside the
        // day. The rows name no user.
        BackendDatabase::query(
            "insert into public.call_logs (direction, status, started_at, talk_time_seconds) "
            "select case when n % 5 = 0 then 'inbound' else 'outbound' end, 'completed', "
            "$1::timestamptz + n * interval '1 second', case when n % 2 = 0 then 30 else 0 end "
            "from generate_series(1, 2500) n",
            {m_day.startOfDay().toUTC().toString(Qt::ISODate)});
    }

    void TearDown() override {
        // Clears the whole day by time, up to but not including the next local midnight.
        BackendDatabase::query("delete from public.call_logs where started_at >= $1::timestamptz and started_at < $2::timestamptz",
                               {m_day.startOfDay().toUTC().toString(Qt::ISODate),
                                m_day.addDays(1).startOfDay().toUTC().toString(Qt::ISODate)});
        BackendTest::TearDown();
    }

    QDate m_day;
};

TEST_F(ReportsRepositoryBackendTest, CountsEveryCallPastTheRowCap) {
    auto client = signedIn(QStringLiteral("super_admin"));
    ReportsRepository repository(client.get());
    const std::vector<DailyPoint> points =
        QCoro::waitFor(repository.callsByDay(m_day.startOfDay(), QDateTime(m_day, QTime(23, 59))));
    ASSERT_EQ(points.size(), 1u);
    // Of 2500 calls every fifth is inbound, 500, and every second has talk time, 1250.
    EXPECT_EQ(points[0].total(), kCalls);
    EXPECT_EQ(points[0].inbound, kCalls / 5);
    EXPECT_EQ(points[0].answered, kCalls / 2);
}

TEST_F(ReportsRepositoryBackendTest, AgentsCountOnlyTheCallsTheyMayRead) {
    auto agent = signedIn(QStringLiteral("agent"));
    ReportsRepository repository(agent.get());
    const std::vector<DailyPoint> points =
        QCoro::waitFor(repository.callsByDay(m_day.startOfDay(), QDateTime(m_day, QTime(23, 59))));
    ASSERT_EQ(points.size(), 1u);
    // Hidden rows are simply absent: the day still has its point, at zero, and the request does
    // not fail.
    EXPECT_EQ(points[0].total(), 0) << "the calls belong to no one the agent may read";
}

}  // namespace
