#include "features/attendance/data/attendance_repository.h"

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
    void SetUp() override {
        BackendTest::SetUp();
        clear();
    }
    void TearDown() override { clear(); }

    static void clear() {
        BackendDatabase::query("delete from public.attendance where user_id in (select id from public.profiles "
                               "where email in ('agent@zelmo.local', 'agent4@zelmo.local', 'admin@zelmo.local'))");
    }
    static QString idOf(const char* email) {
        return BackendDatabase::query("select id from public.profiles where email = $1", {QString::fromLatin1(email)}).value(0).value(0);
    }
    // A session inserted as the database owner, `hoursAgo` hours before now; closed after `length` hours when given.
    static QString session(const QString& userId, int hoursAgo, std::optional<int> length = std::nullopt) {
        return BackendDatabase::query("insert into public.attendance (user_id, date, time_in, time_out, status) "
                                      "select $1, current_date, t, t + make_interval(hours => nullif($3, '')::int), "
                                      "case when $3 = '' then 'active' else 'completed' end "
                                      "from (select now() - make_interval(hours => $2::int) as t) s returning id",
                                      {userId, QString::number(hoursAgo), length ? QString::number(*length) : QString()})
            .value(0)
            .value(0);
    }
    static QString failureOf(QCoro::Task<> task) {
        try {
            await(std::move(task));
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return {};
    }
};

TEST_F(AttendanceRepositoryBackendTest, TheCallerOpensAndClosesTheirOwnSession) {
    const auto agent = signedIn(QStringLiteral("agent"));
    AttendanceRepository repository(*agent);
    const QString businessDay = BackendDatabase::query("select internal.business_day_of(now())::text").value(0).value(0);
    EXPECT_EQ(await(repository.businessToday()), QDate::fromString(businessDay, Qt::ISODate).startOfDay());
    EXPECT_EQ(await(repository.currentSession()), std::nullopt);

    const std::optional<AttendanceRecord> opened = await(repository.timeIn());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->userId, *agent->auth().currentUserId());
    EXPECT_EQ(opened->status, AttendanceStatus::active);
    EXPECT_EQ(opened->deviceInfo, QStringLiteral("Manual attendance"));
    EXPECT_FALSE(opened->fullName || opened->role);
    // A second press, say after the first reply was lost, is refused in the backend's words.
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await repository.timeIn(); }()), QStringLiteral("You are already timed in."));
    EXPECT_EQ(await(repository.currentSession())->id, opened->id);

    EXPECT_TRUE(await(repository.timeOut()));
    EXPECT_FALSE(await(repository.timeOut()));
    const std::vector<AttendanceRecord> history = await(repository.myHistory(opened->date, opened->date));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].status, AttendanceStatus::completed);
    EXPECT_TRUE(history[0].timeOut);
}

TEST_F(AttendanceRepositoryBackendTest, TheSupervisorsListFiltersByUserStatusAndTypeThroughTheProfile) {
    const QString agentId = idOf("agent@zelmo.local");
    const QString outsourceId = idOf("agent4@zelmo.local");
    const QString open = session(agentId, 1);
    const QString closed = session(agentId, 30, 8);
    const QString outsource = session(outsourceId, 2, 1);
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    const QDate today = QDate::currentDate();
    const AttendanceFilter window{today.addDays(-3).startOfDay(), today.addDays(1).startOfDay(), {}, {}, {}};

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
    EXPECT_EQ(ids(window.copyWith({.agentType = AgentType::outsource})), QStringList{outsource});

    const std::vector<AttendanceRecord> mine = await(repository.list(window.copyWith({.userId = outsourceId})));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].agentType, AgentType::outsource);
    EXPECT_EQ(mine[0].role, AppRole::agent);
    EXPECT_TRUE(mine[0].fullName);
}

TEST_F(AttendanceRepositoryBackendTest, TheDayFiguresCountAnAgentsTimeInButNotAnAdmins) {
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    const QDateTime today = await(repository.businessToday());
    const AttendanceSummary before = await(repository.summaryForToday(today));
    const QString agentId = idOf("agent@zelmo.local");
    // Minutes old, so that both fall on the business day whatever the hour.
    BackendDatabase::query("insert into public.attendance (user_id, date, time_in, time_out, status) values "
                           "($1, current_date, now() - interval '2 minutes', null, 'active'), "
                           "($2, current_date, now() - interval '3 minutes', now() - interval '1 minute', 'completed')",
                           {agentId, idOf("admin@zelmo.local")});
    const AttendanceSummary after = await(repository.summaryForToday(today));
    EXPECT_EQ(after.totalAgents, before.totalAgents);
    EXPECT_EQ(after.timedIn, before.timedIn + 1);
    EXPECT_EQ(after.absentToday, before.absentToday - 1);
    EXPECT_EQ(after.timedOutToday, before.timedOutToday);  // the admin's closed session is not an agent's
}

TEST_F(AttendanceRepositoryBackendTest, CorrectionsWriteOnlyWhatWasGivenAndRefusalsArriveAsText) {
    const QString id = session(idOf("agent@zelmo.local"), 3);
    const auto admin = signedIn(QStringLiteral("admin"));
    AttendanceRepository repository(*admin);
    const QDateTime timeIn = QDateTime::currentDateTime().addSecs(-4 * 3600);

    EXPECT_EQ(failureOf(repository.correct(id, QStringLiteral("   "), timeIn, std::nullopt)), QStringLiteral("A correction reason is required."));
    await(repository.correct(id, QStringLiteral(" Started earlier "), timeIn, std::nullopt));
    EXPECT_EQ(BackendDatabase::query("select time_out is null, status, correction_reason, abs(extract(epoch from time_in - $2::timestamptz)) < 0.01 "
                                     "from public.attendance where id = $1",
                                     {id, timeIn.toUTC().toString(Qt::ISODateWithMs)})
                  .value(0),
              (QStringList{"t", "active", "Started earlier", "t"}));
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
    const auto stream = supervisor.watchTimedInUserIds(
        today.date().addDays(-1).startOfDay(), [&](QSet<QString> ids) { latest = std::move(ids), ++emissions; },
        [&](std::exception_ptr error) { failure = error; });
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return emissions > 0; }, 15000));

    const auto agent = signedIn(QStringLiteral("agent"));
    AttendanceRepository own(*agent);
    const QString agentId = *agent->auth().currentUserId();
    EXPECT_FALSE(latest.contains(agentId));
    await(own.timeIn());
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return latest.contains(agentId); }, 15000));
    await(own.timeOut());
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return !latest.contains(agentId); }, 15000));
    EXPECT_FALSE(failure);
}

}  // namespace
