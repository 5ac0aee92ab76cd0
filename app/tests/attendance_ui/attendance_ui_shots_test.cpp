/*
 * Fills the fake backend with a small cast of sessions and saves pictures of the attendance pages
 * and the correction dialog. The constructor derives the supervisors' list, the personal history,
 * the agents and the day's rows from one table, so the figures and rows in a picture agree. Each
 * test then starts the container, signs in with a role, opens the page and waits for the table to
 * reach the wanted state before saving. The role decides which view the attendance screen holds,
 * which the casts rely on.
 */
#include "../widgets/ui_shot.h"
#include "attendance_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/attendance/presentation/attendance_correction_dialog.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/attendance_screen.h"
#include "features/attendance/presentation/my_attendance_view.h"
#include "features/attendance/domain/attendance_record.h"
#include "shared/widgets/data_table.h"

#include <QApplication>
#include <QPlainTextEdit>

using namespace zelmo;

namespace {

// Renders the attendance pages for people to look at. The checks only make sure there was something
// real to draw.
class AttendanceShotsTest : public test::AttendanceUiFixture {
protected:
    AttendanceShotsTest() {
        const QDateTime now = clock.now();
        const struct {
            const char* name;
            const char* role;
            const char* type;
            int startedHoursAgo;
            int lengthMinutes;  // 0: still open
            const char* status;
        } people[] = {
            {"Aiko Tanaka", "agent", "zelmo", 3, 0, "active"},
            {"Carla Reyes-Villanueva de los Santos", "agent", "outsource", 2, 0, "active"},
            {"Ben Carter", "agent", "zelmo", 9, 480, "completed"},
            {"Dev Sharma", "agent", "outsource", 26, 720, "auto_closed"},
            {"Kira Ivanova", "admin", nullptr, 28, 465, "completed"},
            {"Felix Wagner", "agent", "zelmo", 30, 515, "completed"},
        };
        int n = 0;
        for (const auto& p : people) {
            ++n;
            // The extra 137 seconds per person keep the times off an even pattern: the first
            // starts 3 hours and 137 seconds ago, or 10937 seconds.
            const QDateTime in = now.addSecs(-3600 * p.startedHoursAgo - 137 * n);
            const std::optional<QDateTime> out = p.lengthMinutes ? std::optional(in.addSecs(60 * p.lengthMinutes)) : std::nullopt;
            Json profile{{"full_name", p.name}, {"role", p.role}, {"agent_type", p.type ? Json(p.type) : Json()},
                         {"presence", n % 2 ? "available" : "offline"}};
            // Hours are rounded to two decimals, so 515 minutes become 8.58. An open session has
            // neither a time out nor hours.
            Json row = sessionRow(QStringLiteral("s%1").arg(n), QStringLiteral("u%1").arg(n), in, out,
                                  out ? std::optional(std::round(p.lengthMinutes / 60.0 * 100) / 100) : std::nullopt, p.status, profile);
            // One row carries a reason, so that a corrected session is among those drawn.
            if (n == 6) {
                row["correction_reason"] = "Agent forgot to time out";
            }
            list.push_back(row);
            // The same times again, now as sessions of the signed-in user and without a profile.
            history.push_back(sessionRow(QStringLiteral("h%1").arg(n), kOwnId, in, out,
                                         out ? std::optional(std::round(p.lengthMinutes / 60.0 * 100) / 100) : std::nullopt, p.status));
            // The admin appears in the list but is kept out of the agents and the day's rows,
            // which feed the figures.
            if (std::string(p.role) == "agent") {
                agents.push_back(Json{{"id", QStringLiteral("u%1").arg(n).toStdString()}, {"presence", n % 2 ? "available" : "offline"}});
                day.push_back(row);
            }
        }
        history.erase(history.begin() + 1);  // one open session of one's own
        // An agent with no session anywhere, so that someone is absent.
        agents.push_back(Json{{"id", "u9"}, {"presence", "offline"}});
    }
    // The theme is set on the whole application and would otherwise carry over into later tests.
    ~AttendanceShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/attendance"); }

    void save(QWidget* widget, const QString& name) {
        // Lets pending work finish first, so the picture shows the final state.
        settle();
        test::saveUiShot(widget, folder(), name);
    }
};

TEST_F(AttendanceShotsTest, MonitorWideNarrowAndDark) {
    // These two ids belong to the people whose sessions are still open.
    start({QStringLiteral("u1"), QStringLiteral("u2")});
    signIn(AppRole::admin);
    auto* view = qobject_cast<AttendanceMonitorView*>(open<AttendanceScreen>(1280, 800)->view());
    ASSERT_NE(view, nullptr);
    // Without this wait the picture could catch the table before its rows arrive.
    ASSERT_TRUE(waitFor([&] { return view->table()->page() == DataTable::Page::rows; }));
    save(window.get(), QStringLiteral("monitor_1280"));
    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("monitor_1280_dark"));
    AppTheme::light().applyTo(*qApp);
    resizeWindow(599, 900);
    save(window.get(), QStringLiteral("monitor_599"));
}

TEST_F(AttendanceShotsTest, MyAttendanceWideAndNarrow) {
    // The remaining open row of the history, set before the page loads so that the current session
    // and the table tell the same story.
    session = history[0];
    start();
    signIn(AppRole::agent);
    auto* view = qobject_cast<MyAttendanceView*>(open<AttendanceScreen>(1280, 800)->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->table()->page() == DataTable::Page::rows; }));
    save(window.get(), QStringLiteral("my_attendance_1280"));
    resizeWindow(599, 900);
    save(window.get(), QStringLiteral("my_attendance_599"));
}

TEST_F(AttendanceShotsTest, EmptyAndFailedLists) {
    // The constructor has already filled the history, so it must be emptied before the page asks
    // for it.
    history = Json::array();
    start();
    signIn(AppRole::agent);
    auto* mine = qobject_cast<MyAttendanceView*>(open<AttendanceScreen>(1280, 700)->view());
    ASSERT_TRUE(waitFor([&] { return mine->table()->page() == DataTable::Page::empty; }));
    save(window.get(), QStringLiteral("my_attendance_empty"));

    // Affects only the list joined with profiles, so the supervisor's table fails while other
    // requests still succeed.
    listStatus = 500;
    signIn(AppRole::superAdmin);
    auto* monitor = qobject_cast<AttendanceMonitorView*>(open<AttendanceScreen>(1280, 700)->view());
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(waitFor([&] { return monitor->table()->page() == DataTable::Page::error; }));
    save(window.get(), QStringLiteral("monitor_error"));
}

TEST_F(AttendanceShotsTest, CorrectionDialog) {
    start();
    // The second person's session, still open after a little over two hours, so the dialog begins
    // without a time out.
    AttendanceRecord record = AttendanceRecord::fromMap(list[1]);
    AttendanceCorrectionDialog dialog(record, AttendanceRules::desk(), clock, window.get());
    dialog.reasonField()->setPlainText(QStringLiteral("Agent forgot to time out"));
    // Picks a time of day one hour before the time in, for example 08:00 for a start at 09:00.
    dialog.pickTimeOut(dialog.timeIn().toLocalTime().time().addSecs(-3600));
    // show() returns at once, whereas exec() would block before the picture could be saved.
    dialog.show();
    save(&dialog, QStringLiteral("correction_dialog"));
}

}  // namespace
