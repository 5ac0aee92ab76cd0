/*
 * Checks that pages already showing a list keep it on screen when a reload fails, and drop it when
 * their filter changes and the new list fails. The fixture replaces the lists' providers with
 * coroutines that answer fixed rows or throw, steered by two flags. One test drives a table of
 * pages through the same steps: open, fail a reload, press Retry, then change the filter where
 * there is one. The pages share one container, so filters and flags set for one page are still set
 * when the next one opens.
 */
#include "screen_fixture.h"
#include "../widgets/ui_shot.h"

#include "core/errors/app_failure.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/application/monitored_users_provider.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/my_attendance_view.h"
#include "features/booking/application/booking_providers.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_clients_screen.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_band.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_log_list.h"
#include "features/email/presentation/email_screen_providers.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/reload_failure_line.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace zelmo;

namespace {

// The test looks for this text in two places: inside the failure line after a failed reload, and
// among the page's labels when a new filter's list fails. It has to differ from anything the pages
// write themselves.
const QString kResting = QStringLiteral("The list is resting.");

// The times agree with each other: a session starting at 09:00 ends 8 * 3600 seconds later, at
// 17:00, which matches the 8 total hours.
AttendanceRecord session(const char* id, const QDateTime& at) {
    AttendanceRecord record;
    record.id = QString::fromLatin1(id);
    record.userId = QStringLiteral("u2");
    record.date = at;
    record.timeIn = at;
    record.timeOut = at.addSecs(8 * 3600);
    record.totalHours = 8;
    record.fullName = QStringLiteral("Ben Agent");
    return record;
}

// The row is filed under d5 whichever day is selected. The value is stored under the key that
// firstNameColumn() declares, so the two must change together.
ZelmoRow sheetRow(const char* id, const char* first) {
    ZelmoRow row;
    row.id = QString::fromLatin1(id);
    row.dayId = QStringLiteral("d5");
    row.values["first_name"] = first;
    return row;
}

EmailLogEntry delivery(const char* id, const char* recipient) {
    EmailLogEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.recipient = QString::fromLatin1(recipient);
    return entry;
}

// Id and key are the same text, and that key is the one sheetRow() fills in.
ZelmoColumn firstNameColumn() {
    ZelmoColumn column;
    column.id = column.key = QStringLiteral("first_name");
    column.label = QStringLiteral("First name");
    column.isSystem = true;
    return column;
}

// The list pages over lists that answer, or fail while `failing` is set. Each list follows the same
// inputs as the page's own provider, so a changed filter or search reads it again.
class ReloadFailurePagesTest : public test::ScreenFixture {
protected:
    ReloadFailurePagesTest() : ScreenFixture(QStringLiteral("00000000-0000-0000-0000-0000000000a1")) {
        // Requests that no override below catches get an empty list, so the rest of a page loads
        // without failing.
        transport->handler = [](const supabase::HttpRequest&) { return supabase::test::jsonReply(200, Json::array()); };
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0));
        startContainer({
            answering(attendanceListProvider, {session("s1", monday), session("s2", monday.addDays(1))},
                      [](state::Ref& ref) {
                          // Watching the filter and the search makes them inputs of this list:
                          // setting the search to "ben" starts a new read, although the rows
                          // answered stay the same.
                          ref.watch(attendanceFilterProvider);
                          ref.watch(attendanceSearchProvider);
                      }),
            answering(myAttendanceProvider, {session("s3", monday)},
                      [](state::Ref& ref) { ref.watch(myAttendanceRangeProvider); }),
            state::overrideWithValue(attendanceSummaryProvider, AttendanceSummary{}),
            state::overrideWithValue(timedInUserIdsProvider, QSet<QString>()),
            state::overrideWithValue(currentSessionProvider, std::optional<AttendanceRecord>()),
            state::overrideWithValue(monitoredUsersProvider, std::vector<Profile>{}),
            answering(bookingCategoriesProvider,
                      {BookingCategory{.id = QStringLiteral("c1"), .name = QStringLiteral("ALOHA")},
                       BookingCategory{.id = QStringLiteral("c2"), .name = QStringLiteral("HAWAII")}}),
            state::overrideWithValue(emailTemplatesProvider, std::vector<EmailTemplate>{}),
            answering(smtpSettingsProvider,
                      std::optional(SmtpSettings{})),
            answering(email_templates::logsProvider, {delivery("l1", "ana@example.com"), delivery("l2", "ben@example.com")}),
            answering(zelmoYearsProvider, {ZelmoYear{QStringLiteral("y26"), 2026}, ZelmoYear{QStringLiteral("y25"), 2025}}),
            state::overrideWithValue(zelmoColumnsProvider, std::vector<ZelmoColumn>{firstNameColumn()}),
            state::overrideWithValue(zelmoMonthsProvider, std::vector<ZelmoMonth>{{.id = QStringLiteral("m3"), .name = QStringLiteral("MARCH"), .yearId = QStringLiteral("y26"), .monthNumber = 3}}),
            state::overrideWithValue(zelmoDaysProvider, std::vector<ZelmoDay>{}),
            answering(zelmoRowsProvider, {sheetRow("r1", "Ana"), sheetRow("r2", "Ben"), sheetRow("r3", "Cy")},
                      [](state::Ref& ref) {
                          // Both the day and the search are inputs here. Going from d5 to d4, or
                          // from no search to "ana", therefore asks for another list instead of
                          // reloading the same one.
                          ref.watch(selectedDayProvider);
                          ref.watch(zelmoSearchProvider);
                      }),
        });
        startRouter({QStringLiteral("/"), QStringLiteral("/zelmo-clients")}, QStringLiteral("/zelmo-clients"));
        signIn(AppRole::admin);
    }

    // `provider` answers `rows`, or fails while `failing` is set; `inputs` watches what it follows.
    template <class P>
    state::Override answering(const P& provider, typename P::Value rows, std::function<void(state::Ref&)> inputs = {}) {
        // The lambda keeps its own copies of the rows and inputs, so it can run again for each
        // reload. The inputs are watched before the coroutine starts, which ties the list to them
        // even when the answer later fails.
        return state::overrideWith(provider, [this, rows, inputs](state::Ref& ref) {
            if (inputs) {
                inputs(ref);
            }
            return answer(clock, holding, failing, rows);
        });
    }

    // While `holding`, the answer waits ten seconds on the test's clock; whether it fails is read then.
    template <class T>
    static QCoro::Task<T> answer(Clock& clock, bool holding, const bool& failing, T rows) {
        // `holding` came in by value and was settled when the read began. `failing` is a reference
        // to the fixture's flag, so a change made during the wait still counts; the fixture has to
        // outlive the read for that reason.
        if (holding) {
            co_await clock.sleep(std::chrono::seconds(10));
        }
        if (failing) {
            throw AppFailure(kResting);
        }
        co_return rows;
    }

    // The failure line the page shows now, if any.
    static const ReloadFailureLine* shownLine(const QWidget* page) {
        // A page may own lines that are hidden. isVisibleTo() asks whether the line would show if
        // the page did, so the answer does not depend on the window around it.
        for (const ReloadFailureLine* line : page->findChildren<ReloadFailureLine*>()) {
            if (line->isVisibleTo(page)) {
                return line;
            }
        }
        return nullptr;
    }

    // Looked at when a list answers, not when its read starts. It is shared by all the lists made
    // with answering(), but a reload in the test invalidates a single provider.
    bool failing = false;
    // Looked at when a read starts. Clearing it later does not release a read that is already
    // waiting; the clock has to move for that.
    bool holding = false;
};

// Counts what the user sees: a table showing another of its pages gives 0, even if its model still
// holds rows.
int tableRows(const DataTable* table) { return table->page() == DataTable::Page::rows ? table->model()->rowCount() : 0; }

TEST_F(ReloadFailurePagesTest, AFailedReloadKeepsTheRowsUnderTheLineAndAnotherFilterNeverShowsThem) {
    // One entry per list under test, so a screen that reads two lists, such as the SMTP settings,
    // appears twice. `rows` must give 0 while nothing is drawn yet, since the test polls it.
    struct Page {
        const char* name;
        std::function<QWidget*()> open;
        // How many rows, tiles or years the page shows.
        std::function<int(const QWidget*)> rows;
        std::function<void()> reload;
        // Changes the page's filter or search; none where the page has no filter.
        std::function<void()> changeFilter;
    };
    const QDateTime monday(QDate(2026, 3, 2), QTime(0, 0));
    // The two sheet entries share the container, and the first one leaves "ana" in the search.
    // Clearing it and setting month and day before the screen is built gives both the same start.
    const auto openDay = [this] {
        container->notifier(zelmoSearchProvider).set(QString());
        container->notifier(selectedMonthProvider).set(QStringLiteral("m3"));
        container->notifier(selectedDayProvider).set(QStringLiteral("d5"));
        return new ZelmoClientsScreen(*container, *router);
    };
    // The grid is looked up on each call and not kept, because another day brings another grid. No
    // grid, or one that does not show the sheet, counts as 0.
    const auto sheetRows = [](const QWidget* page) {
        const ZelmoGrid* grid = static_cast<const ZelmoClientsScreen*>(page)->dayContent()->findChild<ZelmoGrid*>();
        return grid && grid->showsSheet() ? grid->model()->rowCount() : 0;
    };
    const Page pages[] = {
        {"attendance monitor", [this] { return new AttendanceMonitorView(*container); },
         [](const QWidget* page) { return tableRows(static_cast<const AttendanceMonitorView*>(page)->table()); },
         [this] { container->invalidate(attendanceListProvider); },
         [this] { container->notifier(attendanceSearchProvider).set(QStringLiteral("ben")); }},
        {"my attendance", [this] { return new MyAttendanceView(*container); },
         [](const QWidget* page) { return tableRows(static_cast<const MyAttendanceView*>(page)->table()); },
         [this] { container->invalidate(myAttendanceProvider); },
         [this, monday] { container->notifier(myAttendanceRangeProvider).set({monday.addDays(-30), monday}); }},
        {"e-mail templates", [this] { return new EmailTemplatesScreen(*container, *router); },
         [](const QWidget* page) { return int(static_cast<const EmailTemplatesScreen*>(page)->tiles().size()); },
         [this] { container->invalidate(bookingCategoriesProvider); }, {}},
        {"SMTP settings form", [this] { return new SmtpSettingsScreen(*container, *router); },
         [](const QWidget* page) { return static_cast<const SmtpSettingsScreen*>(page)->form() ? 1 : 0; },
         [this] { container->invalidate(smtpSettingsProvider); }, {}},
        {"recent deliveries", [this] { return new SmtpSettingsScreen(*container, *router); },
         [](const QWidget* page) {
             const QWidget* entries = static_cast<const SmtpSettingsScreen*>(page)->logList()->content();
             return int(entries->findChildren<QWidget*>(QStringLiteral("emailLogTile")).size());
         },
         [this] { container->invalidate(email_templates::logsProvider); }, {}},
        {"client sheet years", [this] { return new ZelmoClientsScreen(*container, *router); },
         [](const QWidget* page) {
             // There is no band until the years are drawn, so null counts as 0 and the first wait
             // goes on.
             const ZelmoSheetMonthBand* band = static_cast<const ZelmoClientsScreen*>(page)->monthBand();
             return band ? band->yearPicker()->combo()->count() : 0;
         },
         [this] { container->invalidate(zelmoYearsProvider); }, {}},
        {"client sheet day", openDay, sheetRows,
         [this] { container->invalidate(zelmoRowsProvider); },
         [this] { container->notifier(zelmoSearchProvider).set(QStringLiteral("ana")); }},
        // Each day gets a grid of its own, which must not start from the rows of the day before.
        {"client sheet another day", openDay, sheetRows, [this] { container->invalidate(zelmoRowsProvider); },
         [this] { container->notifier(selectedDayProvider).set(QStringLiteral("d4")); }},
    };
    // A failed step ends its own page's checks only.
    const auto check = [this](const Page& p) {
        // The page before may have ended with its filter step, which leaves this true. It is reset
        // before open(), because opening can already start a read.
        failing = false;
        QWidget* page = p.open();
        show(page, 1280, 720);
        ASSERT_TRUE(waitFor([&] { return p.rows(page) > 0; }));
        // The number differs by page, for instance 2 sessions in the monitor and 3 rows in the
        // sheet, so the later steps compare with what was drawn here.
        const int drawn = p.rows(page);
        EXPECT_EQ(shownLine(page), nullptr);

        // The same list read again fails: what was drawn stays, and one line says so with Retry.
        failing = true;
        p.reload();
        ASSERT_TRUE(waitFor([&] { return shownLine(page) != nullptr; }));
        EXPECT_EQ(p.rows(page), drawn);
        EXPECT_TRUE(shownLine(page)->text().contains(kResting));
        EXPECT_FALSE(labelTexts(page).contains(kResting)) << "no error state in place of the rows";
        // Blanks become hyphens for the file name: "client sheet day" is saved as
        // client-sheet-day.
        test::saveUiShot(window.get(), ZELMO_UI_SHOTS_DIR "/reload-failure", QString::fromLatin1(p.name).replace(QLatin1Char(' '), QLatin1Char('-')));

        // Retry reads it again; once that works the line goes.
        failing = false;
        // The flag is cleared before the click, since the read that Retry starts looks at it when
        // it answers.
        shownLine(page)->findChild<QPushButton*>()->click();
        ASSERT_TRUE(waitFor([&] { return shownLine(page) == nullptr; }));
        EXPECT_EQ(p.rows(page), drawn);

        // Another filter whose list fails after a while: its failure shows, not the previous filter's rows.
        if (p.changeFilter) {
            // With both flags set, the new read waits first and fails afterwards, so the page
            // passes through a loading state in which the old rows could linger. settle() lets the
            // read start; only then is `holding` cleared, and moving the clock ten seconds ends
            // the wait.
            failing = true;
            holding = true;
            p.changeFilter();
            settle();
            holding = false;
            clock.advance(std::chrono::seconds(10));
            ASSERT_TRUE(waitFor([&] { return labelTexts(page).contains(kResting); }));
            // Zero rows and no line together mean that the failure took the list's place and was
            // not laid over the earlier rows.
            EXPECT_EQ(p.rows(page), 0);
            EXPECT_EQ(shownLine(page), nullptr);
        }
    };
    // The steps sit in a lambda because a failed ASSERT returns from the function it is in. The
    // loop then still closes the screen and goes on with the next page.
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        check(p);
        closeScreen();
    }
}

}  // namespace
