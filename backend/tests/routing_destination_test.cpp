// Where internal.routing_destination sends a call: whether a number is within its hours on its own
// wall clock (daylight-saving changes, overnight ranges, holidays) and the destination it then picks.
// Against the running backend's database. How long a decision takes: backend_bench.
#include "routing_fixture.h"
#include "scratch_account.h"

#include <QDateTime>

using zelmo::backend_tests::RoutingTest;
using zelmo::backend_tests::ScratchAccount;

namespace {

// Adds nothing to RoutingTest but a suite name. Both tests create numbers with routedNumber, give
// them opening times with hours, and ask destination for the decision at a given instant. The
// first looks only at the open flag, the second at the whole answer.
class RoutingDestinationTest : public RoutingTest {};

// Each number carries one kind of schedule, and the table probes it with UTC instants on either
// side of a boundary. The opening second counts as open and the closing second as closed. New
// York's 09:00 is 14:00Z in standard time (UTC-5) and 13:00Z in summer time (UTC-4), so a fixed
// offset would fail one half of the weekday cases.
TEST_F(RoutingDestinationTest, OpeningHoursFollowTheNumbersWallClock) {
    const QString ny = QStringLiteral("America/New_York");
    const QString weekdays = routedNumber(1, ny);
    // Day 0 is Sunday, and a pair of empty times marks a closed day.
    hours(weekdays, {{0, "", ""}, {1, "09:00", "17:00"}, {2, "09:00", "17:00"}, {3, "09:00", "17:00"}, {4, "09:00", "17:00"},
                     {5, "09:00", "17:00"}, {6, "", ""}});
    const QString skipped = routedNumber(2, ny);  // 02:30 does not exist on 2026-03-08
    // Clocks jump from 02:00 to 03:00 at 07:00Z that Sunday. The range opens at the jump and
    // closes at 05:00 summer time, 09:00Z, so it lasts two hours instead of two and a half.
    hours(skipped, {{0, "02:30", "05:00"}});
    const QString repeated = routedNumber(3, ny);  // 01:30 happens twice on 2026-11-01
    // The first 01:30 is 05:30Z, and at 06:00Z the clock shows 01:00 again. Comparing wall times
    // alone would reopen the number then, since 01:00 lies before 01:30, but it has to stay
    // closed.
    hours(repeated, {{0, "00:00", "01:30"}});
    const QString nights = routedNumber(4, QStringLiteral("America/Los_Angeles"));
    // A closing time earlier than the opening one falls on the next day: Friday 22:00 to 06:00
    // ends on Saturday morning. 00:00 as closing time is the end of the same day. Equal times mean
    // that whole calendar day, so Wednesday's 10:00 to 10:00 is open from 00:00 and over by
    // Thursday 00:00, 07:00Z in Los Angeles.
    hours(nights, {{5, "22:00", "06:00"}, {6, "20:00", "02:00"}, {0, "18:00", "00:00"}, {3, "10:00", "10:00"}});
    const QString manila = routedNumber(5, QStringLiteral("Asia/Manila"));
    const QString newYork = routedNumber(6, ny);
    // Open around the clock every day, so a holiday is the only thing that can close these two
    // numbers.
    for (const QString& allDay : {manila, newYork}) {
        hours(allDay, {{0, "00:00", "00:00"}, {1, "00:00", "00:00"}, {2, "00:00", "00:00"}, {3, "00:00", "00:00"},
                       {4, "00:00", "00:00"}, {5, "00:00", "00:00"}, {6, "00:00", "00:00"}});
    }
    // Given without a number, the holiday applies to all of them, each on its own calendar. At
    // 2026-12-24T16:00Z it is already midnight of the 25th in Manila (UTC+8) and closed there, but
    // 11:00 on the 24th in New York and still open.
    holiday(QStringLiteral("2026-12-25"));
    const QString ownHoliday = routedNumber(7, ny);
    const QString noHoliday = routedNumber(8, ny);
    // Both numbers get the same nights and only one gets the holiday, so any difference between
    // them comes from the holiday.
    for (const QString& weekend : {ownHoliday, noHoliday}) {
        hours(weekend, {{5, "22:00", "06:00"}, {6, "22:00", "06:00"}});
    }
    // A Saturday. It cuts off the Friday night at midnight: 23:00 on Friday is open, 03:00 on
    // Saturday is closed. It also cancels the night that begins on it, so 03:00 on Sunday is
    // closed although Sunday is no holiday.
    holiday(QStringLiteral("2026-07-18"), ownHoliday);
    // A number without any hours counts as always open, and the shared holiday of 2026-12-25 does
    // not close it.
    const QString noHours = routedNumber(9, ny);
    const QString allClosed = routedNumber(10, ny);
    // Only days 1 to 3 have rows, and all of them are closed. A schedule without a single open day
    // is treated like no schedule, so this number is open at all times too.
    hours(allClosed, {{1, "", ""}, {2, "", ""}, {3, "", ""}});

    // The instants end in Z and are UTC, while the labels name the local time.
    // 2026-07-11T05:00:00Z, for instance, is Friday 22:00 in Los Angeles (UTC-7).
    const struct {
        const char* what;
        QString number;
        const char* instant;
        bool open;
    } cases[] = {
        {"Friday before opening, standard time", weekdays, "2026-03-06T13:59:59Z", false},
        {"Friday opening, standard time", weekdays, "2026-03-06T14:00:00Z", true},
        {"Friday last second", weekdays, "2026-03-06T21:59:59Z", true},
        {"Friday closing", weekdays, "2026-03-06T22:00:00Z", false},
        {"Sunday of the change", weekdays, "2026-03-08T15:00:00Z", false},
        {"Monday before opening, summer time", weekdays, "2026-03-09T12:59:59Z", false},
        {"Monday opening, summer time", weekdays, "2026-03-09T13:00:00Z", true},
        {"Monday closing, summer time", weekdays, "2026-03-09T21:00:00Z", false},
        {"Friday opening before clocks go back", weekdays, "2026-10-30T13:00:00Z", true},
        {"Friday 08:59 before clocks go back", weekdays, "2026-10-30T12:59:59Z", false},
        {"Monday 08:30 after clocks go back", weekdays, "2026-11-02T13:30:00Z", false},
        {"Monday opening after clocks go back", weekdays, "2026-11-02T14:00:00Z", true},
        {"Monday 16:30 after clocks go back", weekdays, "2026-11-02T21:30:00Z", true},
        {"Monday closing after clocks go back", weekdays, "2026-11-02T22:00:00Z", false},

        {"just before the skipped hour", skipped, "2026-03-08T06:59:59Z", false},
        {"skipped opening time opens at the jump", skipped, "2026-03-08T07:00:00Z", true},
        {"last second of the range", skipped, "2026-03-08T08:59:59Z", true},
        {"closing after the jump", skipped, "2026-03-08T09:00:00Z", false},

        {"midnight before clocks go back", repeated, "2026-11-01T04:00:00Z", true},
        {"first 01:29:59", repeated, "2026-11-01T05:29:59Z", true},
        {"first 01:30 closes", repeated, "2026-11-01T05:30:00Z", false},
        {"repeated 01:00", repeated, "2026-11-01T06:00:00Z", false},
        {"repeated 01:15", repeated, "2026-11-01T06:15:00Z", false},

        {"Friday 21:59:59", nights, "2026-07-11T04:59:59Z", false},
        {"Friday 22:00", nights, "2026-07-11T05:00:00Z", true},
        {"Saturday 05:59 from Friday night", nights, "2026-07-11T12:59:00Z", true},
        {"Saturday 06:00", nights, "2026-07-11T13:00:00Z", false},
        {"Saturday 19:59:59", nights, "2026-07-12T02:59:59Z", false},
        {"Saturday 20:00", nights, "2026-07-12T03:00:00Z", true},
        {"Sunday 01:59:59 from Saturday night", nights, "2026-07-12T08:59:59Z", true},
        {"Sunday 02:00", nights, "2026-07-12T09:00:00Z", false},
        {"Sunday 23:59:59 before a midnight close", nights, "2026-07-13T06:59:59Z", true},
        {"Monday 00:00, the midnight close", nights, "2026-07-13T07:00:00Z", false},
        {"Tuesday 23:59:59", nights, "2026-07-15T06:59:59Z", false},
        {"equal times: Wednesday 00:00", nights, "2026-07-15T07:00:00Z", true},
        {"equal times: Wednesday 23:59:59", nights, "2026-07-16T06:59:59Z", true},
        {"equal times: Thursday 00:00", nights, "2026-07-16T07:00:00Z", false},

        {"Manila on Christmas Eve", manila, "2026-12-24T15:59:59Z", true},
        {"Manila on Christmas Day", manila, "2026-12-24T16:00:00Z", false},
        {"New York still on Christmas Eve", newYork, "2026-12-24T16:00:00Z", true},
        {"New York on Christmas Day", newYork, "2026-12-25T05:00:00Z", false},

        {"Friday night before its holiday", ownHoliday, "2026-07-18T03:00:00Z", true},
        {"Friday night reaching into its holiday", ownHoliday, "2026-07-18T07:00:00Z", false},
        {"another number's holiday", noHoliday, "2026-07-18T07:00:00Z", true},
        {"the holiday's own evening", ownHoliday, "2026-07-19T03:00:00Z", false},
        {"the night beginning on its holiday", ownHoliday, "2026-07-19T07:00:00Z", false},
        {"the same night of another number", noHoliday, "2026-07-19T07:00:00Z", true},

        {"no hours: always open, holidays included", noHours, "2026-12-25T17:00:00Z", true},
        {"every day closed: always open", allClosed, "2026-12-25T17:00:00Z", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Column 4 is the open flag as PostgreSQL prints a boolean, "t" or "f". QStringList::value
        // gives an empty string when the column is missing, so an absent row fails the comparison
        // instead of crashing.
        EXPECT_EQ(destination(c.number, QLatin1String(c.instant)).value(4), c.open ? QStringLiteral("t") : QStringLiteral("f"));
    }
}

// Two rules are checked together: which set of routing columns applies at a given hour, and what
// happens when the chosen target cannot take a call. The open flag reports the hours alone. It
// stays "f" when a closed number falls back to its daytime user, and "t" when a broken target
// leads to voicemail within hours.
TEST_F(RoutingDestinationTest, ClosedNumbersUseTheirAfterHoursRoutingAndBrokenTargetsGiveVoicemail) {
    const QString agent = userId(QStringLiteral("agent2"));
    // Its time-out of 35 differs from the 20 that numbers show when none is set, so the expected
    // row proves that a group's own time-out wins.
    const QString sales = ringGroup(QStringLiteral("Sales"), {userId(QStringLiteral("agent3")), agent}, true, 35);
    // Has a working member and is switched off, so being inactive is the only reason it can be
    // passed over.
    const QString paused = ringGroup(QStringLiteral("Paused"), {agent}, false);
    const QString empty = ringGroup(QStringLiteral("Empty"));
    // An account of this test's own, deactivated: a seeded one would lock other tests out meanwhile.
    const ScratchAccount inactive(client);
    const QString inactiveUser = inactive.id();
    // The account is put in the group first and deactivated afterwards, which leaves a group that
    // has a member but nobody to ring. The same account also serves the case of a single
    // deactivated user.
    const QString deserted = ringGroup(QStringLiteral("Deserted"), {inactiveUser});
    exec(QStringLiteral("update profiles set is_active = false where id = '%1'").arg(inactiveUser));
    // A well-formed uuid that no user, group or number is expected to have, so the queries parse
    // it and simply find nothing.
    const QString gone = QStringLiteral("00000000-0000-4000-8000-000000000000");
    // Open Monday 2026-07-13 09:00-17:00 New York time: 15:00Z within, 23:00Z outside.
    const QString open = QStringLiteral("2026-07-13T15:00:00Z");
    const QString closed = QStringLiteral("2026-07-13T23:00:00Z");

    const struct {
        const char* what;
        // Column assignments in SQL, handed to routedNumber for the number it creates. Columns not
        // named keep their defaults, which is why cases without a ring_timeout expect 20.
        QString routing;
        QString at;
        // Voicemail leaves the target, the forward number and the time-out empty, so nothing of
        // the target that was passed over may show through.
        QStringList expected;  // destination, target, forward number, ring time-out, open
    } cases[] = {
        {"a user within hours", QStringLiteral("routing_type = 'user', routing_target = '%1', ring_timeout = 30").arg(agent), open,
         {"user", agent, "", "30", "t"}},
        {"after hours falls back to the daytime routing", QStringLiteral("routing_type = 'user', routing_target = '%1'").arg(agent),
         closed, {"user", agent, "", "20", "f"}},
        {"after hours to a group, with its time-out",
         QStringLiteral("routing_type = 'user', routing_target = '%1', after_hours_routing = 'ring_group', after_hours_target = '%2'")
             .arg(agent, sales),
         closed, {"ring_group", sales, "", "35", "f"}},
        {"forward", QStringLiteral("routing_type = 'forward', forward_number = '+13125550199', ring_timeout = 45"), open,
         {"forward", "", "+13125550199", "45", "t"}},
        {"after hours forwarded to its own number",
         QStringLiteral("routing_type = 'user', routing_target = '%1', after_hours_routing = 'forward', "
                        "after_hours_forward_number = '+13125550177'")
             .arg(agent),
         closed, {"forward", "", "+13125550177", "20", "f"}},
        {"within hours of an after-hours forward",
         QStringLiteral("routing_type = 'user', routing_target = '%1', after_hours_routing = 'forward', "
                        "after_hours_forward_number = '+13125550177'")
             .arg(agent),
         open, {"user", agent, "", "20", "t"}},
        {"after hours never to the daytime forward number",
         QStringLiteral("routing_type = 'forward', forward_number = '+13125550188', after_hours_routing = 'forward', "
                        "after_hours_forward_number = '+13125550177'"),
         closed, {"forward", "", "+13125550177", "20", "f"}},
        {"a daytime forward number left behind is not used after hours",
         QStringLiteral("routing_type = 'user', routing_target = '%1', forward_number = '+13125550188', after_hours_routing = 'voicemail'")
             .arg(agent),
         closed, {"voicemail", "", "", "", "f"}},
        {"a user without target", QStringLiteral("routing_type = 'user'"), open, {"voicemail", "", "", "", "t"}},
        {"a user who is gone", QStringLiteral("routing_type = 'user', routing_target = '%1'").arg(gone), open,
         {"voicemail", "", "", "", "t"}},
        {"a deactivated user", QStringLiteral("routing_type = 'user', routing_target = '%1'").arg(inactiveUser), open,
         {"voicemail", "", "", "", "t"}},
        {"a group without target", QStringLiteral("routing_type = 'ring_group'"), open, {"voicemail", "", "", "", "t"}},
        {"a missing group", QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(gone), open,
         {"voicemail", "", "", "", "t"}},
        {"an inactive group", QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(paused), open,
         {"voicemail", "", "", "", "t"}},
        {"an empty group", QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(empty), open,
         {"voicemail", "", "", "", "t"}},
        {"a group of inactive users only", QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(deserted),
         open, {"voicemail", "", "", "", "t"}},
    };
    // Each case gets a number of its own, so no routing columns carry over from the case before.
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = routedNumber(n++, QStringLiteral("America/New_York"), c.routing);
        // Monday is the only day given hours, and both instants fall on it: 15:00Z is 11:00 and
        // 23:00Z is 19:00 in New York.
        hours(number, {{1, "09:00", "17:00"}});
        // Compares the whole row, so a right destination with a stale target or forward number
        // beside it still fails.
        EXPECT_EQ(destination(number, c.at), c.expected);
    }

    // An unknown number gives no row at all, unlike a known number with a broken target, which
    // gives voicemail. Callers have to handle the empty result themselves.
    EXPECT_TRUE(exec(QStringLiteral("select * from internal.routing_destination('%1', now())").arg(gone)).isEmpty());
}

}  // namespace
