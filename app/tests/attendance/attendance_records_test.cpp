/*
 * Covers the attendance rules that depend on dates, clocks and rounding: reading session rows,
 * counting hours, the daily summary, the filter window, the business day, corrected times and the
 * name search. Rows are JSON literals and the current time is passed in as a fixed value, so
 * results do not depend on when the tests run. Where the local zone matters, a LocalZone object
 * switches it for the enclosing scope, and zones with unusual clock changes are used to reach the
 * edge cases.
 */
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/domain/attendance_filter.h"
#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"
#include "features/attendance/domain/attendance_summary.h"

#include "core/errors/row_type_error.h"
#include "features/attendance/presentation/correction_times.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <time.h>

using namespace zelmo;

namespace {

// Runs a test in a local zone of its own and puts the previous one back.
class LocalZone {
public:
    // The environment belongs to the whole process, so the object must live as long as the code
    // that needs the zone, and two threads cannot use different zones this way.
    explicit LocalZone(const char* zone) : m_saved(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone settings; without this call it could go on
        // using the old ones after TZ has changed.
        tzset();
    }
    ~LocalZone() {
        // A null value means TZ was not set before, so it is removed again; an empty TZ would be a
        // setting of its own.
        m_saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Takes ISO text with its offset or Z, so the result is the same instant in each local zone.
QDateTime utc(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC(); }

// A complete, valid session row, so that a test names only what it changes. Keys in extra replace
// those here, also when their value is null, which is how tests blank out a column.
Json row(Json extra = Json::object()) {
    Json r{{"id", "s1"}, {"user_id", "u1"}, {"date", "2024-03-10"}, {"time_in", "2024-03-10T01:30:00.123456+08:00"}};
    r.update(extra);
    return r;
}

TEST(AttendanceRecord, ReadsTheDayAsWrittenAndTheTimesAsInstants) {
    struct Case {
        const char* zone;
        const char* date;
        QTime dayStart;  // where the local day begins
    };
    // Far west of the backend's zone; and a zone whose clocks skip midnight on that day.
    const Case cases[] = {
        {"America/Los_Angeles", "2024-03-10", QTime(0, 0)},
        {"America/Santiago", "2022-09-11", QTime(1, 0)},
        {"Asia/Manila", "2024-03-10", QTime(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const LocalZone zone(c.zone);
        // Only the date is replaced. time_in stays the same in all three cases, also beside the
        // date in 2022, so one expected instant serves them all.
        const AttendanceRecord record = AttendanceRecord::fromMap(row({{"date", c.date}}));
        ASSERT_TRUE(record.date.isValid());
        // The day must be the one written, not one converted from another zone: west of the
        // backend a conversion could turn the 10th into the 9th.
        EXPECT_EQ(record.date.date(), QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate));
        // The date is held as the start of the local day, which in Santiago is 01:00 because
        // midnight does not exist on that date.
        EXPECT_EQ(record.date.time(), c.dayStart);
        // 01:30 at eight hours ahead of UTC is 17:30 UTC on the day before. QDateTime holds
        // milliseconds, so .123456 becomes .123.
        EXPECT_EQ(record.timeIn.toUTC(), utc("2024-03-09T17:30:00.123Z"));
        // Equal instants say nothing about the form, so this checks separately that the time is
        // held as local time.
        EXPECT_EQ(record.timeIn.timeSpec(), Qt::LocalTime);
    }
}

TEST(AttendanceRecord, FillsDefaultsAndTheEmbeddedProfile) {
    // total_hours is a whole number in this JSON and must still be read as 8.0.
    const AttendanceRecord bare = AttendanceRecord::fromMap(row({{"total_hours", 8}}));
    EXPECT_EQ(bare.status, AttendanceStatus::completed);
    EXPECT_FALSE(bare.autoClosed);
    EXPECT_EQ(bare.totalHours, 8.0);
    EXPECT_FALSE(bare.timeOut);
    EXPECT_FALSE(bare.fullName || bare.role || bare.agentType || bare.presence);

    // Unknown words are handled by field: the role "boss" falls back to member, while the agent
    // type "other" leaves the field empty.
    const AttendanceRecord full = AttendanceRecord::fromMap(
        row({{"status", "auto_closed"}, {"auto_closed", true}, {"time_out", "2024-03-10T13:30:00Z"},
             {"profiles", {{"full_name", "Ana"}, {"role", "boss"}, {"agent_type", "other"}, {"presence", "available"}}}}));
    EXPECT_EQ(full.status, AttendanceStatus::autoClosed);
    EXPECT_TRUE(full.autoClosed);
    EXPECT_EQ(full.fullName, QStringLiteral("Ana"));
    EXPECT_EQ(full.role, AppRole::member);
    EXPECT_FALSE(full.agentType);
    EXPECT_EQ(full.presence, AgentPresence::available);

    // A status that is not known, or is empty, reads as completed instead of rejecting the row.
    for (const char* status : {"closed", ""}) {
        EXPECT_EQ(AttendanceRecord::fromMap(row({{"status", status}})).status, AttendanceStatus::completed) << status;
    }
    // These are refused, not defaulted: a date in another format, a null start, hours given as
    // text and a null id.
    for (const Json& broken : {row({{"date", "10/03/2024"}}), row({{"time_in", nullptr}}), row({{"total_hours", "8"}}),
                               row({{"id", nullptr}})}) {
        EXPECT_THROW(AttendanceRecord::fromMap(broken), RowTypeError) << broken.dump();
    }
}

TEST(AttendanceRecord, CountableHoursCutsToWholeMinutesUnlessTheBackendGaveHours) {
    const QDateTime now = utc("2024-03-10T10:00:00Z");
    struct Case {
        const char* timeIn;
        Json timeOut;
        Json totalHours;
        double hours;
    };
    // An open session is measured up to now, a closed one up to its time out. In the third case 7
    // h 45 min 30 s is cut to 465 minutes, and 465 / 60 is 7.75; the fourth has the same times but
    // keeps the stored 7.5.
    const Case cases[] = {
        {"2024-03-10T08:29:01Z", nullptr, nullptr, 1.5},                       // open 1 h 30 min 59 s
        {"2024-03-10T08:00:01Z", nullptr, nullptr, 119.0 / 60.0},              // 1 h 59 min 59 s
        {"2024-03-10T02:00:00Z", "2024-03-10T09:45:30Z", nullptr, 7.75},       // closed without stored hours
        {"2024-03-10T02:00:00Z", "2024-03-10T09:45:30Z", 7.5, 7.5},            // the stored number wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeIn);
        const AttendanceRecord record = AttendanceRecord::fromMap(row({{"time_in", c.timeIn}, {"time_out", c.timeOut}, {"total_hours", c.totalHours}}));
        EXPECT_DOUBLE_EQ(record.countableHours(now), c.hours);
    }
}

TEST(AttendanceSummary, CountsOnlyAgentsAndAveragesTheirHours) {
    const QDateTime now = utc("2024-03-10T10:00:00Z");
    // Four agents for four situations: a is at work, b has left, and c and d have no session. c is
    // marked available without being timed in, so presence alone must not count.
    const Json agents = Json::array({{{"id", "a"}, {"presence", "available"}},
                                     {{"id", "b"}, {"presence", "busy"}},
                                     {{"id", "c"}, {"presence", "available"}},
                                     {{"id", "d"}, {"presence", nullptr}}});
    // The user "admin" is not in the list of agents, so session 4 has to be ignored in all the
    // figures.
    Json sessions = Json::array({
        {{"id", "1"}, {"user_id", "a"}, {"time_in", "2024-03-10T01:00:00Z"}, {"time_out", "2024-03-10T05:00:00Z"}, {"total_hours", 4}},
        {{"id", "2"}, {"user_id", "a"}, {"time_in", "2024-03-10T08:30:59Z"}, {"time_out", nullptr}},  // 89 whole minutes
        {{"id", "3"}, {"user_id", "b"}, {"time_in", "2024-03-10T01:00:00Z"}, {"time_out", "2024-03-10T02:00:00Z"}, {"total_hours", nullptr}},
        {{"id", "4"}, {"user_id", "admin"}, {"time_in", "2024-03-10T01:00:00Z"}, {"time_out", "2024-03-10T09:00:00Z"}, {"total_hours", 8}},
    });
    // The sessions get the day being counted as their date, because the summary tells today's
    // sessions from older ones.
    for (Json& session : sessions) {
        session["date"] = "2024-03-10";
    }
    const AttendanceSummary summary = AttendanceSummary::count(agents, sessions, QDate(2024, 3, 10), now);
    EXPECT_EQ(summary.totalAgents, 4);
    EXPECT_EQ(summary.timedIn, 1);
    // Only a is both timed in and available; c's presence does not help without an open session.
    EXPECT_EQ(summary.availableNow, 1);
    EXPECT_EQ(summary.timedOutToday, 1);  // a has an open session: counted as timed in, not out
    // c and d. b has a closed session today and so is not absent.
    EXPECT_EQ(summary.absentToday, 2);
    // The sum is a's stored 4 hours plus the 89 minutes of the open session. b's closed session
    // has no stored hours and adds nothing to it.
    EXPECT_DOUBLE_EQ(summary.averageHours, (4 + 89.0 / 60.0) / 2);  // the admin's 8 h stay out

    // With no sessions all four agents are absent and the average is 0, so nothing may be divided
    // by a count of zero.
    const AttendanceSummary empty = AttendanceSummary::count(agents, Json::array(), QDate(2024, 3, 10), now);
    EXPECT_EQ(empty, (AttendanceSummary{4, 0, 0, 0, 4, 0}));
}

TEST(AttendanceSummary, AnAgentStillInFromTheDayBeforeIsTimedInNotAbsent) {
    // c timed in before the day turned and is still at work; b's closed session of the day before is
    // that day's and makes nobody present today.
    const QDateTime now = utc("2024-03-10T10:00:00Z");
    const Json agents = Json::array({{{"id", "b"}, {"presence", "busy"}}, {{"id", "c"}, {"presence", "available"}}});
    const Json sessions = Json::array({
        {{"id", "1"}, {"user_id", "c"}, {"date", "2024-03-09"}, {"time_in", "2024-03-09T22:00:00Z"}, {"time_out", nullptr}},
        {{"id", "2"}, {"user_id", "b"}, {"date", "2024-03-09"}, {"time_in", "2024-03-09T01:00:00Z"},
         {"time_out", "2024-03-09T09:00:00Z"}, {"total_hours", 8}},
    });
    // c is timed in and available, and 22:00 to 10:00 makes the average 12 hours. b's 8 hours from
    // the day before stay out of that average, and b is the one absent agent.
    EXPECT_EQ(AttendanceSummary::count(agents, sessions, QDate(2024, 3, 10), now), (AttendanceSummary{2, 1, 1, 0, 1, 12}));
}

TEST(AttendanceFilter, StartsSixCalendarDaysBackAndChangesOnlyWhatItIsTold) {
    const LocalZone zone("America/New_York");
    // Wednesday 12 June: Thursday 6 June to Wednesday 12 June. Across the March change of clocks the
    // window still holds seven calendar days.
    const AttendanceFilter june = AttendanceFilter::initial(QDate(2024, 6, 12));
    EXPECT_EQ(june.from, QDate(2024, 6, 6).startOfDay());
    EXPECT_EQ(june.to, QDate(2024, 6, 12).startOfDay());
    // New York's clocks went forward on 10 March 2024. Going back six times 24 hours from midnight
    // on the 12th would land at 23:00 on the 5th, so the window has to count in calendar days.
    const AttendanceFilter march = AttendanceFilter::initial(QDate(2024, 3, 12));
    EXPECT_EQ(march.from, QDate(2024, 3, 6).startOfDay());

    AttendanceFilter withUser = june.copyWith({.userId = QStringLiteral("x"), .status = AttendanceStatus::active});
    EXPECT_EQ(withUser.copyWith({}).userId, QStringLiteral("x"));
    // Clearing wins over a new value given in the same call. The separate flag is needed because a
    // user left out means "keep".
    EXPECT_EQ(withUser.copyWith({.userId = QStringLiteral("y"), .clearUser = true}).userId, std::nullopt);
    EXPECT_EQ(withUser.copyWith({.clearStatus = true}).status, std::nullopt);
    EXPECT_EQ(withUser.copyWith({.clearStatus = true}).userId, QStringLiteral("x"));

    // Builds the same filter a second time from scratch, to show that equality and hash go by
    // content. Equal filters must hash alike wherever they serve as keys in a hash.
    const AttendanceFilter again = AttendanceFilter::initial(QDate(2024, 6, 12))
                                       .copyWith({.userId = QStringLiteral("x"), .status = AttendanceStatus::active});
    EXPECT_EQ(again, withUser);
    EXPECT_EQ(qHash(again), qHash(withUser));
    EXPECT_NE(again.copyWith({.agentType = AgentType::zelmo}), withUser);
    // A user that is set but holds a null string is not the same as no user, and the hash is
    // expected to keep them apart.
    EXPECT_NE(qHash(june), qHash(june.copyWith({.userId = QString()})));
}

// The business day is the company's, whatever the desk's zone: the same instants as the backend's
// business_day_of, read from the rules it gives.
TEST(AttendanceRules, TheBusinessDayIsTheCompanysWhateverTheDesksZone) {
    // A local time before dayStart belongs to the previous date. In Manila, eight hours ahead of
    // UTC, 21:59:59 UTC is 05:59:59 and with a start at 6 still counts for 1 March; one second
    // later it is 06:00 on 2 March. With a start at 23, 22:59 on 1 January falls to 31 December.
    struct Case {
        const char* zone;
        int dayStart;
        const char* instant;
        QDate day;
    } const cases[] = {
        {"Asia/Manila", 0, "2026-12-17T23:57:00Z", QDate(2026, 12, 18)},
        {"Asia/Manila", 0, "2026-03-01T15:59:59Z", QDate(2026, 3, 1)},
        {"Asia/Manila", 6, "2026-03-01T21:59:59Z", QDate(2026, 3, 1)},  // 05:59 in Manila: still the day before
        {"Asia/Manila", 6, "2026-03-01T22:00:00Z", QDate(2026, 3, 2)},
        {"America/Santiago", 0, "2022-09-11T04:00:00Z", QDate(2022, 9, 11)},  // clocks skip 00:00 to 01:00
        {"UTC", 23, "2026-01-01T22:59:00Z", QDate(2025, 12, 31)},
    };
    // Each case runs under three desk zones and must give the same day, which fails if the
    // computation slips into the machine's local time.
    for (const char* desk : {"UTC", "Asia/Manila", "America/New_York"}) {
        const LocalZone zone(desk);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(desk) + " " + c.zone + " " + c.instant);
            const AttendanceRules rules = AttendanceRules::fromMap(
                Json{{"time_zone", c.zone}, {"day_start_hour", c.dayStart}, {"longest_session_minutes", 720}});
            EXPECT_EQ(rules.businessDay(QDateTime::fromString(QString::fromLatin1(c.instant), Qt::ISODate)), c.day);
        }
    }
    // Bad rules are refused when they are read: here a zone that does not exist, and below a
    // missing longest session.
    EXPECT_THROW(AttendanceRules::fromMap(Json{{"time_zone", "Mars/Olympus"}, {"day_start_hour", 0}, {"longest_session_minutes", 720}}),
                 RowTypeError);
    EXPECT_THROW(AttendanceRules::fromMap(Json{{"time_zone", "UTC"}, {"day_start_hour", 0}}), RowTypeError);
}

TEST(CorrectionTimes, AWallTimeTheClocksSkipMovesForward) {
    const LocalZone zone("America/Santiago");  // 2022-09-11: 00:00 is followed by 01:00
    const QTimeZone santiago("America/Santiago");
    // 00:30 lies in the skipped hour, so no such moment exists on that night. The result must be a
    // valid time on the same date, at 01:00 or later, and not an invalid one.
    const QDateTime picked = CorrectionTimes::wallTime(QDate(2022, 9, 11), QTime(0, 30), santiago);
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(picked.date(), QDate(2022, 9, 11));
    EXPECT_GE(picked.time(), QTime(1, 0));
    // An open session from 23:30 closed at 00:30 that night, the next day chosen: an hour, not a gap.
    const QDateTime timeIn(QDate(2022, 9, 10), QTime(23, 30));
    // 23:30 before the change is 03:30 UTC. Moved on to 01:30 after it, the time out is 04:30 UTC,
    // one hour later. The check asks only that it lies after the time in.
    EXPECT_GT(CorrectionTimes::timeOut(timeIn, true, QTime(0, 30), santiago), timeIn);
}

TEST(AttendanceSearch, KeepsNamesContainingTheTrimmedTermInAnyCase) {
    AttendanceRecord ana;
    ana.fullName = QStringLiteral("Diana Cruz");
    AttendanceRecord bob;
    bob.fullName = QStringLiteral("Bob");
    const AttendanceRecord nameless;
    const std::vector<AttendanceRecord> all{ana, bob, nameless};
    // "ANA" loses its blanks and its case and is then found inside "Diana", so a match need not
    // begin the name. The record without a name drops out.
    EXPECT_EQ(matchingName(all, QStringLiteral("  ANA ")), std::vector<AttendanceRecord>{ana});
    // A term of blanks only is no filter at all, so the nameless record is kept as well.
    EXPECT_EQ(matchingName(all, QStringLiteral("   ")).size(), 3u);
}

}  // namespace
