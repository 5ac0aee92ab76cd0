/*
 * Exercises the attendance repository against a running backend, signed in as demo accounts. Rows
 * are planted and inspected with direct SQL, so what the repository reports can be held against
 * what the table contains. Each test starts with no sessions for the three demo accounts, and the
 * helpers then plant rows or turn a refused call into its text. Rows of other users may be
 * present, so the tests pick out their own ids or compare figures before and after instead of
 * expecting fixed totals. The last test puts the same corrections to the client's checks and to
 * the backend.
 */
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/domain/correction_reason.h"
#include "features/attendance/presentation/correction_times.h"

#include "core/errors/app_failure.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// Serial (see CMakeLists): the demo accounts' sessions are cleared before and after each test.
class AttendanceRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // Clearing here as well as in TearDown removes rows left by a run that was cut short before
    // its own TearDown.
    void SetUp() override {
        BackendTest::SetUp();
        clear();
    }
    void TearDown() override { clear(); }

    // Goes by the profile's email, so sessions of users outside these three accounts stay in the
    // table. A test that plants rows for a further account has to add it here.
    static void clear() {
        BackendDatabase::query("delete from public.attendance where user_id in (select id from public.profiles "
                               "where email in ('agent@zelmo.local', 'agent4@zelmo.local', 'admin@zelmo.local'))");
    }
    // The chained value(0) calls give an empty string instead of reading out of range when no
    // profile has that email.
    static QString idOf(const char* email) {
        return BackendDatabase::query("select id from public.profiles where email = $1", {QString::fromLatin1(email)}).value(0).value(0);
    }
    // A session inserted as the database owner, `hoursAgo` hours before now; closed after `length` hours when given.
    static QString session(const QString& userId, int hoursAgo, std::optional<int> length = std::nullopt) {
        // With a length, session(id, 30, 8) starts 30 hours ago, ends 22 hours ago and is
        // 'completed'. Without one, nullif makes the interval null, the null carries through the
        // addition into time_out, and the row is 'active'. The date column is today's even when
        // the start lies on an earlier day.
        return BackendDatabase::query("insert into public.attendance (user_id, date, time_in, time_out, status) "
                                      "select $1, current_date, t, t + make_interval(hours => nullif($3, '')::int), "
                                      "case when $3 = '' then 'active' else 'completed' end "
                                      "from (select now() - make_interval(hours => $2::int) as t) s returning id",
                                      {userId, QString::number(hoursAgo), length ? QString::number(*length) : QString()})
            .value(0)
            .value(0);
    }
    // An empty result means the task succeeded. Only AppFailure is turned into text; another
    // exception type escapes and fails the test.
    static QString failureOf(QCoro::Task<> task) {
        try {
            await(std::move(task));
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return {};
    }
};

// Walks one session through its whole life: none, opened, refused a second time, closed, and
// nothing left to close.
TEST_F(AttendanceRepositoryBackendTest, TheCallerOpensAndClosesTheirOwnSession) {
    const auto agent = signedIn(QStringLiteral("agent"));
    AttendanceRepository repository(*agent);
    // The expected day comes from the backend's own function, because its business day need not
    // change at this machine's midnight.
    const QString businessDay = BackendDatabase::query("select internal.business_day_of(now())::text").value(0).value(0);
    EXPECT_EQ(await(repository.businessToday()), QDate::fromString(businessDay, Qt::ISODate).startOfDay());
    EXPECT_EQ(await(repository.currentSession()), std::nullopt);

    const std::optional<AttendanceRecord> opened = await(repository.timeIn());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->userId, *agent->auth().currentUserId());
    EXPECT_EQ(opened->status, AttendanceStatus::active);
    EXPECT_EQ(opened->deviceInfo, QStringLiteral("Manual attendance"));
    // Both optionals must be empty: one's own session comes back without the profile's name and
    // role.
    EXPECT_FALSE(opened->fullName || opened->role);
    // A second press, say after the first reply was lost, is refused in the backend's words.
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await repository.timeIn(); }()), QStringLiteral("You are already timed in."));
    // The refused press must leave the first session open and unchanged in identity.
    EXPECT_EQ(await(repository.currentSession())->id, opened->id);

    // The first call closes the session and says true. The second finds nothing open and says
    // false, without throwing.
    EXPECT_TRUE(await(repository.timeOut()));
    EXPECT_FALSE(await(repository.timeOut()));
    // The same date at both ends must still find the session, so the range includes its bounds. A
    // single row also shows that the refused time in stored nothing.
    const std::vector<AttendanceRecord> history = await(repository.myHistory(opened->date, opened->date));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].status, AttendanceStatus::completed);
    EXPECT_TRUE(history[0].timeOut);
}

TEST_F(AttendanceRepositoryBackendTest, TheSupervisorsListFiltersByUserStatusAndTypeThroughTheProfile) {
    const QString agentId = idOf("agent@zelmo.local");
    const QString outsourceId = idOf("agent4@zelmo.local");
    const QString open = session(agentId, 1);
    // Started 30 hours ago and ended 22 hours ago, which makes it the oldest of the three.
    const QString closed = session(agentId, 30, 8);
    const QString outsource = session(outsourceId, 2, 1);
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    const QDate today = QDate::currentDate();
    // Wide enough for the 30-hour-old row at any time of day: at 01:00 that row began at 19:00 two
    // days earlier, and the window opens three days back.
    const AttendanceFilter window{today.addDays(-3).startOfDay(), today.addDays(1).startOfDay(), {}, {}, {}};

    // Keeps the repository's order but drops rows the test did not plant, so sessions of other
    // users cannot upset the comparisons.
    const auto ids = [&](const AttendanceFilter& filter) {
        QStringList found;
        for (const AttendanceRecord& record : await(repository.list(filter))) {
            if (record.id == open || record.id == closed || record.id == outsource) {
                found << record.id;
            }
        }
        return found;
    };
    EXPECT_EQ(ids(window), (QStringList{open, outsource, closed}));  // newest time in first
    EXPECT_EQ(ids(window.copyWith({.userId = agentId})), (QStringList{open, closed}));
    EXPECT_EQ(ids(window.copyWith({.status = AttendanceStatus::active})), QStringList{open});
    // The planted rows hold no agent type, so this match can come only from the owner's profile.
    EXPECT_EQ(ids(window.copyWith({.agentType = AgentType::outsource})), QStringList{outsource});

    // No filtering by id is needed here, since `clear` removed this account's earlier sessions.
    const std::vector<AttendanceRecord> mine = await(repository.list(window.copyWith({.userId = outsourceId})));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].agentType, AgentType::outsource);
    EXPECT_EQ(mine[0].role, AppRole::agent);
    EXPECT_TRUE(mine[0].fullName);
}

TEST_F(AttendanceRepositoryBackendTest, TheDayFiguresCountAnAgentsTimeInButNotAnAdmins) {
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    // Taken once and passed to both summaries, so that before and after describe the same day.
    const QDateTime today = await(repository.businessToday());
    // The baseline relies on the agent having no session yet; one already open would be counted
    // here and hide the change.
    const AttendanceSummary before = await(repository.summaryForToday(today));
    const QString agentId = idOf("agent@zelmo.local");
    // Minutes old, so that both fall on the business day whatever the hour.
    BackendDatabase::query("insert into public.attendance (user_id, date, time_in, time_out, status) values "
                           "($1, current_date, now() - interval '2 minutes', null, 'active'), "
                           "($2, current_date, now() - interval '3 minutes', now() - interval '1 minute', 'completed')",
                           {agentId, idOf("admin@zelmo.local")});
    const AttendanceSummary after = await(repository.summaryForToday(today));
    // Sessions do not create agents, so the total stays put while one agent moves from absent to
    // timed in.
    EXPECT_EQ(after.totalAgents, before.totalAgents);
    EXPECT_EQ(after.timedIn, before.timedIn + 1);
    EXPECT_EQ(after.absentToday, before.absentToday - 1);
    EXPECT_EQ(after.timedOutToday, before.timedOutToday);  // the admin's closed session is not an agent's
}

TEST_F(AttendanceRepositoryBackendTest, CorrectionsWriteOnlyWhatWasGivenAndRefusalsArriveAsText) {
    const QString id = session(idOf("agent@zelmo.local"), 3);
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    // The planted session began 3 hours ago; the correction moves its start to 4 hours ago, a
    // change large enough to tell from the original.
    const QDateTime timeIn = QDateTime::currentDateTime().addSecs(-4 * 3600);

    EXPECT_EQ(failureOf(repository.correct(id, QStringLiteral("   "), timeIn, std::nullopt)), QStringLiteral("A correction reason is required."));
    // The spaces around the reason must be gone from the stored text, and the absent time out must
    // leave the session open.
    await(repository.correct(id, QStringLiteral(" Started earlier "), timeIn, std::nullopt));
    // The start is compared as a difference below a hundredth of a second, not as text, which
    // would depend on format and precision. PostgreSQL writes a true boolean as "t".
    EXPECT_EQ(BackendDatabase::query("select time_out is null, status, correction_reason, abs(extract(epoch from time_in - $2::timestamptz)) < 0.01 "
                                     "from public.attendance where id = $1",
                                     {id, timeIn.toUTC().toString(Qt::ISODateWithMs)})
                  .value(0),
              (QStringList{"t", "active", "Started earlier", "t"}));
    // The time out is 60 seconds before the time in, so the order of the two is what gets refused.
    EXPECT_EQ(failureOf(repository.correct(id, QStringLiteral("Forgot"), timeIn, timeIn.addSecs(-60))),
              QStringLiteral("That time out is not after the time in."));
}

TEST_F(AttendanceRepositoryBackendTest, TheTimedInSetFollowsAnotherUsersTimeInAndOut) {
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository supervisor(*admin);
    const QDateTime today = await(supervisor.businessToday());
    QSet<QString> latest;
    int emissions = 0;
    std::exception_ptr failure;
    // The callbacks hold references to the three locals above. Those are declared before `stream`,
    // so they are destroyed after it.
    const auto stream = supervisor.watchTimedInUserIds(
        today.date().addDays(-1).startOfDay(), [&](QSet<QString> ids) { latest = std::move(ids), ++emissions; },
        [&](std::exception_ptr error) { failure = error; });
    // Waiting for a first emission makes the later "not in the set" check speak of delivered data,
    // not of the set's initial emptiness.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return emissions > 0; }, 15000));

    const auto agent = signedIn(QStringLiteral("agent"));
    AttendanceRepository own(*agent);
    const QString agentId = *agent->auth().currentUserId();
    EXPECT_FALSE(latest.contains(agentId));
    await(own.timeIn());
    // The change reaches the supervisor's callback separately from the agent's own call, so the
    // test keeps pumping events until it shows or the wait runs out.
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return latest.contains(agentId); }, 15000));
    await(own.timeOut());
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return !latest.contains(agentId); }, 15000));
    EXPECT_FALSE(failure);
}

// The correction dialog's checks and the backend's bounds are one rule: the longest session comes
// from the backend, and both sides refuse and accept the same corrections.
TEST_F(AttendanceRepositoryBackendTest, TheDialogAndTheBackendAgreeOnEveryCorrection) {
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    const AttendanceRules rules = await(repository.rules());
    // Seconds divided by 60 give whole minutes: a setting of 10 hours would be 36000 seconds and
    // come out as 600.
    const QString longest = BackendDatabase::query("select extract(epoch from auto_close_after)::int / 60 from internal.attendance_settings")
                                .value(0)
                                .value(0);
    // An assertion, not an expectation, because `longestSession` is dereferenced below and must
    // hold a value.
    ASSERT_EQ(rules.longestSession, std::chrono::minutes(longest.toInt()));
    EXPECT_EQ(rules.zone.id(), BackendDatabase::query("select time_zone from internal.attendance_settings").value(0).value(0).toUtf8());

    const qint64 most = rules.longestSession->count();
    const QDateTime now = QDateTime::currentDateTime();
    // Two days back leaves room for long sessions that still end in the past. The future case adds
    // 2940 minutes, which is 49 hours and so one hour after now.
    const QDateTime base = now.addDays(-2);
    const QString zeroWidth(QChar(0x200B));
    struct Case {
        const char* name;
        qint64 inMinutes;                    // from `base`
        std::optional<qint64> outMinutes;    // from `base`; none: left open
        QString reason;
        // The verdict expected from both sides. One row works it out from `most`: its 782 minutes
        // are sound only if the longest session allows that many.
        bool sound;
    } const cases[] = {
        {"an eight-hour shift", 0, 8 * 60, QStringLiteral("Forgot"), true},
        {"exactly the longest", 0, most, QStringLiteral("Forgot"), true},
        {"a minute longer", 0, most + 1, QStringLiteral("Forgot"), false},
        {"11:00 to 12:02 the next day", 0, 13 * 60 + 2, QStringLiteral("Forgot"), most >= 13 * 60 + 2},
        {"a zero-width space for a reason", 0, 8 * 60, zeroWidth, false},
        {"joiners and marks for a reason", 0, 8 * 60, QString::fromUtf16(u" \u2060\uFEFF\u200E "), false},
        {"a reason with a zero-width space inside", 0, 8 * 60, QStringLiteral("No") + zeroWidth + QStringLiteral("badge"), true},
        {"a time out in the future", 0, 2 * 24 * 60 + 60, QStringLiteral("Forgot"), false},
        {"still open from two days ago", 0, std::nullopt, QStringLiteral("Forgot"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case corrects a fresh row, so an earlier accepted correction cannot influence the
        // next verdict.
        const QString id = session(idOf("agent@zelmo.local"), 1);  // open, an hour old
        const QDateTime timeIn = base.addSecs(c.inMinutes * 60);
        const std::optional<QDateTime> timeOut = c.outMinutes ? std::optional(base.addSecs(*c.outMinutes * 60)) : std::nullopt;
        // The client accepts only if the times raise no objection and the reason has something
        // visible in it.
        const bool client = !CorrectionTimes::check(timeIn, timeOut, now, rules.longestSession).any() &&
                            !CorrectionReason::visible(c.reason).isEmpty();
        const QString refusal = failureOf(repository.correct(id, c.reason, timeIn, timeOut));
        // Each side is held to the expected verdict, not just to the other, so two sides wrong in
        // the same way still fail.
        EXPECT_EQ(client, c.sound);
        EXPECT_EQ(refusal.isEmpty(), c.sound) << refusal.toStdString();
        BackendDatabase::query("delete from public.attendance where id = $1", {id});
    }
}

}  // namespace
