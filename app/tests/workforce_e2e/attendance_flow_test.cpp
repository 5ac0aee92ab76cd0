// A time in on another client reaches the supervisor's monitor over the realtime feed: the agent's
// row from the day before turns from "Timed out" to the green "Currently timed in", and today's session
// appears.
#include "workforce_app.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/attendance_rows.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "supabase_testing/backend_database.h"
#include "testing/await.h"

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

using AttendanceFlowTest = zelmo::testing::WorkforceE2eTest;

TEST_F(AttendanceFlowTest, AnotherClientsTimeInTurnsTheAgentGreenOnTheSupervisorsMonitor) {
    const QString tag = uniqueTag();
    const auto supervisor = freshApp(QStringLiteral("admin"), QStringLiteral("Sue Supervisor ") + tag);
    const auto agent = freshApp(QStringLiteral("agent"), QStringLiteral("Tia Timein ") + tag);
    ASSERT_FALSE(agent->userId.isEmpty());
    // A session of the day before, closed.
    const QString earlier =
        BackendDatabase::query("insert into public.attendance (user_id, date, time_in, time_out, status) "
                               "values ($1::uuid, internal.business_day_of(now() - interval '30 hours'), now() - interval '30 hours', "
                               "now() - interval '22 hours', 'completed') returning id",
                               {agent->userId})
            .value(0)
            .value(0);

    // The supervisor narrows the list to the agent's sessions of the last three days, in the company's
    // days (the machine's own day may be another).
    const QDate today = settled(*supervisor->container, businessTodayProvider).date();
    AttendanceFilterNotifier& filter = supervisor->container->notifier(attendanceFilterProvider);
    filter.setRange(today.addDays(-2).startOfDay(), today.startOfDay());
    filter.setUser(agent->userId);

    AttendanceMonitorView monitor(*supervisor->container);
    monitor.resize(1280, 800);
    monitor.show();
    DataTableModel* model = monitor.table()->model();
    const auto dotOf = [&](const QString& sessionId) {
        const int row = model->rowOf(sessionId);
        return row < 0 ? QString() : model->row(row).cells[AttendanceRows::agent].toolTip;
    };
    ASSERT_TRUE(pumpUntil([&] { return !dotOf(earlier).isEmpty(); }, 15000)) << "the monitor never listed the session";
    EXPECT_EQ(dotOf(earlier), QStringLiteral("Timed out"));

    // The agent times in on their own client.
    const std::optional<AttendanceRecord> opened = await(agent->container->read(attendanceRepositoryProvider)->timeIn());
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(opened->timeOut.has_value());

    EXPECT_TRUE(pumpUntil([&] { return dotOf(earlier) == u"Currently timed in"; }, 15000)) << dotOf(earlier).toStdString();
    EXPECT_TRUE(pumpUntil([&] { return dotOf(opened->id) == u"Currently timed in"; }, 15000)) << "today's session is missing";
    const QSet<QString> timedIn = settled(*supervisor->container, timedInUserIdsProvider);
    EXPECT_TRUE(timedIn.contains(agent->userId));

    // Timing out turns the dot back.
    EXPECT_TRUE(await(agent->container->read(attendanceRepositoryProvider)->timeOut()));
    EXPECT_TRUE(pumpUntil([&] { return dotOf(earlier) == u"Timed out"; }, 15000)) << dotOf(earlier).toStdString();
}

}  // namespace
