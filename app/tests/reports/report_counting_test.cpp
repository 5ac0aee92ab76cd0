/*
 * Feeds hand-made JSON rows straight into the counting functions and compares the results, with no
 * network and no widgets. The rows mix ordinary values with nulls, unknown words and fractional
 * numbers, so the tests fix where each odd row ends up. Days are local days, so the time zone is
 * set while the globals are initialised, before a test builds its dates.
 */
#include "features/reports/domain/report_counting.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace zelmo;

namespace {

// The counting works in local time: these tests run in New York, whose clocks change in March and
// November.
const bool kNewYork = [] {
    // The variable has to be set first, because tzset() is what reads it.
    qputenv("TZ", "America/New_York");
    tzset();
    return true;
}();

QDateTime local(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The start and the talk time are Json so that a row can hold null there. Rows share one id, so a
// count that merged rows by id would come out too low.
Json call(const char* direction, const Json& started, const Json& talk) {
    return {{"id", "x"}, {"direction", direction}, {"status", "completed"}, {"talk_time_seconds", talk},
            {"started_at", started}};
}

TEST(ReportCounting, EveryDayOfTheRangeHasOnePointOldestFirstAcrossClockChanges) {
    ASSERT_TRUE(kNewYork);
    // These weeks hold the 23-hour 8 March and the 25-hour 1 November. Stepping by 24 hours would
    // leave local midnight after them.
    for (const QDate first : {QDate(2026, 3, 5), QDate(2026, 10, 29)}) {
        // The range ends at 15:00 on the seventh day; that unfinished day still gets its point.
        const std::vector<DailyPoint> points =
            ReportCounting::callsByDay(Json::array(), first.startOfDay(), QDateTime(first.addDays(6), QTime(15, 0)));
        ASSERT_EQ(points.size(), 7u) << first.toString().toStdString();
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(points[i].day, first.addDays(i).startOfDay());
            EXPECT_EQ(points[i].total() + points[i].answered, 0);
        }
    }
}

TEST(ReportCounting, CallsCountByLocalDayDirectionAndTalkTime) {
    // The transfer starts a fraction of a second after the range's end, noon on the 9th, and still
    // counts: the end names the last day and is no cut-off to the instant.
    const Json calls = Json::array({
        call("inbound", "2026-03-08T04:30:00Z", 30),        // 23:30 on the 7th in New York
        call("inbound", "2026-03-08T05:30:00Z", 0),         // 00:30 on the 8th, not talked on
        call("outbound", "2026-03-08T15:00:00-04:00", 12.9),
        call("", "2026-03-08T16:00:00Z", nullptr),          // no direction of note: outbound
        call("transfer", "2026-03-09T16:00:00.123456Z", 1),
        call("inbound", "2026-03-09 12:00:00+00", 0),       // a short offset: read the general way
        call("inbound", "not a time", 40),                  // counts nowhere
        call("inbound", nullptr, 40),
    });
    const std::vector<DailyPoint> points =
        ReportCounting::callsByDay(calls, QDate(2026, 3, 7).startOfDay(), local(2026, 3, 9));
    ASSERT_EQ(points.size(), 3u);
    // On the 8th the outbound two are the 12.9 second call and the one without a direction; only
    // the former was talked on. On the 9th the transfer counts as outbound.
    const int expected[3][3] = {{1, 0, 1}, {1, 2, 1}, {1, 1, 1}};  // inbound, outbound, answered
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i].inbound, expected[i][0]) << i;
        EXPECT_EQ(points[i].outbound, expected[i][1]) << i;
        EXPECT_EQ(points[i].answered, expected[i][2]) << i;
    }
}

TEST(ReportCounting, BookingsByOutcomeAndCategory) {
    const auto booking = [](const Json& status, const Json& category) {
        return Json{{"id", "b"}, {"booking_status", status}, {"booking_categories", category}};
    };
    const Json aloha = {{"name", "ALOHA"}};
    // Other takes what is neither confirmed nor rejected: pending, returned and the null status.
    const BookingFunnel funnel = ReportCounting::bookingFunnel(Json::array({
        booking("confirmed", aloha), booking("rejected", nullptr), booking("pending", aloha),
        booking(nullptr, {{"name", nullptr}}), booking("confirmed", {{"name", "Resorts"}}), booking("returned", aloha),
    }));
    EXPECT_EQ(funnel.total, 6);
    EXPECT_EQ(funnel.confirmed, 2);
    EXPECT_EQ(funnel.rejected, 1);
    EXPECT_EQ(funnel.other, 3);
    // Largest group first. A null category and a category with a null name both fall under
    // Uncategorised, hence its 2.
    const std::vector<std::pair<int, QString>> byCategory{{3, "ALOHA"}, {2, "Uncategorised"}, {1, "Resorts"}};
    EXPECT_EQ(funnel.byCategory, byCategory);
}

TEST(ReportCounting, AgentsWithAnyWorkMostCallsFirst) {
    const Json profiles = Json::array({{{"id", "a"}, {"full_name", "Ana"}},
                                       {{"id", "b"}, {"full_name", nullptr}},
                                       {{"id", "c"}, {"full_name", "Cy"}},
                                       {{"id", "d"}, {"full_name", "Dee"}}});
    // Ana's talk time is 65.7 plus null, reported as 65. Calls of a user without a profile, or of
    // no user, reach no one's row.
    const Json calls = Json::array({{{"id", "1"}, {"user_id", "a"}, {"talk_time_seconds", 65.7}},
                                    {{"id", "2"}, {"user_id", "a"}, {"talk_time_seconds", nullptr}},
                                    {{"id", "3"}, {"user_id", "inactive"}, {"talk_time_seconds", 99}},
                                    {{"id", "4"}, {"user_id", nullptr}, {"talk_time_seconds", 99}}});
    const Json bookings = Json::array({{{"id", "1"}, {"agent_id", "c"}, {"booking_status", "confirmed"}},
                                       {{"id", "2"}, {"agent_id", "c"}, {"booking_status", "pending"}}});
    // A lead counts once its status is something other than new, and null counts too: b gets 2,
    // and d gets none and so no row.
    const Json leads = Json::array({{{"id", "1"}, {"assigned_agent_id", "b"}, {"call_status", nullptr}},
                                    {{"id", "2"}, {"assigned_agent_id", "b"}, {"call_status", "called"}},
                                    {{"id", "3"}, {"assigned_agent_id", "d"}, {"call_status", "new"}}});
    const std::vector<AgentPerformance> agents = ReportCounting::agentPerformance(profiles, calls, bookings, leads);
    ASSERT_EQ(agents.size(), 3u) << "Dee did nothing countable";
    EXPECT_EQ(agents[0], (AgentPerformance{"a", "Ana", 2, 65, 0, 0, 0}));
    // b and c tie on zero calls and stand in the order of their profiles.
    EXPECT_EQ(agents[1], (AgentPerformance{"b", "Unnamed", 0, 0, 0, 0, 2}));
    EXPECT_EQ(agents[2], (AgentPerformance{"c", "Cy", 0, 0, 2, 1, 0}));
}

}  // namespace
