/*
 * Drives the client sheet screen against a scripted server: choosing years, months and days,
 * adding them, searching, and what each role may do. The fixture's answer() serves requests from
 * JSON tables that a test can replace before it opens the sheet, and tests then read the selection
 * from the container, the recorded requests and the visible texts. Replies ignore most query
 * filters and additions are not stored, so a later read returns the same tables as before. A test
 * calls openSheet() first, since the other helpers work on the screen it sets. Several tests also
 * save pictures of what they show.
 */
#include "screen_fixture.h"
#include "../widgets/ui_shot.h"

#include "core/notifications/toast_bar.h"
#include "core/theme/app_theme.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_clients_screen.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_sheet_actions.h"
#include "features/client_sheet/presentation/zelmo_sheet_day_list.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_band.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_dialog.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_tab.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
#include "features/client_sheet/presentation/zelmo_sheet_search_dialog.h"
#include "features/client_sheet/presentation/zelmo_sheet_year_prompt.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/kit_calendar.h"
#include "shared/widgets/fit_to_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

Json year(const char* id, int number) { return {{"id", id}, {"year", number}}; }
// Files the month under y26. The server double does not filter by year, so these months are
// answered for y25 as well.
Json month(const char* id, const char* name, int number) {
    return {{"id", id}, {"year_id", "y26"}, {"name", name}, {"month_number", number}};
}
// Files the day under m3, yet the same days are answered for February too, because the month in
// the query is not looked at.
Json day(const char* id, const char* date, const char* label) {
    return {{"id", id}, {"month_id", "m3"}, {"day_date", date}, {"day_label", label}, {"sort_order", 0}};
}
// The column's id is its key, and that key is also the field name a row uses for the cell.
Json column(const char* key, const char* label, const char* type) {
    return {{"id", key}, {"column_key", key}, {"label", label}, {"data_type", type}, {"is_system", true}, {"width", 160}};
}
// The cells are Json and not strings so that a test can pass nullptr for an empty one. The agent's
// name is wrapped as a nested object, as a joined record would arrive, while a missing agent stays
// a plain null.
Json row(const char* id, const char* dayId, Json first, Json e164, Json status, Json agent) {
    return {{"id", id}, {"day_id", dayId}, {"first_name", first}, {"primary_number_e164", e164}, {"status", status},
            {"agent", agent.is_null() ? Json(nullptr) : Json{{"full_name", agent}}}};
}

// Signs in as an admin and serves two years, two months and two days. The handler reads the tables
// when a request arrives, so a test changes the server's data by assigning to them before the read
// it cares about. The order inside the tables matters: pickMonthAndDay() takes the first entries,
// which are MARCH and d5.
class ZelmoClientsScreenTest : public test::ScreenFixture {
protected:
    ZelmoClientsScreenTest() : ScreenFixture(QStringLiteral("00000000-0000-0000-0000-0000000000a1")) {
        transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/zelmo-clients")}, QStringLiteral("/zelmo-clients"));
        signIn(AppRole::admin);
        tables["zelmo_years"] = Json::array({year("y26", 2026), year("y25", 2025)});
        tables["zelmo_months"] = Json::array({month("m3", "MARCH", 3), month("m2", "FEBRUARY", 2)});
        tables["zelmo_days"] = Json::array({day("d5", "2026-03-05", "Thu, Mar 5"), day("d4", "2026-03-04", "Wed, Mar 4")});
    }
    // Runs before the base fixture is torn down, so dialogs and screen go while the container and
    // the window they use still exist.
    ~ZelmoClientsScreenTest() override {
        closeDialogs();
        closeScreen();
    }

    supabase::HttpResponse answer(const supabase::HttpRequest& request) {
        // The last part of the path names the table, so a path ending in /zelmo_days gives
        // zelmo_days whatever stands before it.
        const QString table = request.url.path().section(QLatin1Char('/'), -1);
        // Comes before the branches for single tables, so one flag makes an insert into any of
        // them fail.
        if (request.method == "POST" && writesFail) {
            return supabase::test::jsonReply(500, {{"code", "XX000"}, {"message", "the disk is full"}});
        }
        if (request.method == "POST" && table == QStringLiteral("zelmo_years")) {
            // The insert may arrive as one object or as an array of them; the first entry is used
            // then. The year sent is echoed under the fixed id ynew, which lets a test tell a
            // stored year from the listed ones.
            const Json body = bodyOf(request);
            const Json sent = body.is_array() ? body.at(0) : body;
            return supabase::test::jsonReply(201, year("ynew", sent.value("year", 0)));
        }
        if (request.method == "POST" && table == QStringLiteral("zelmo_months")) {
            // The reply is April whatever was sent, so a test that adds a month has to choose
            // April for the two to agree.
            return supabase::test::jsonReply(201, month("mnew", "APRIL", 4));
        }
        if (request.method == "POST" && table == QStringLiteral("zelmo_days")) {
            // The date is echoed back. The temporary string behind c_str() lives until the end of
            // the whole expression, by which time day() has copied it into the JSON.
            const Json sent = bodyOf(request);
            return supabase::test::jsonReply(201, day("dnew", sent.value("day_date", "").c_str(), "New day"));
        }
        // Where a day is filed: its month, with the month's year.
        if (table == QStringLiteral("zelmo_days") && QUrlQuery(request.url).hasQueryItem(QStringLiteral("id"))) {
            // The key is the raw query value with its operator, for example "eq.d9". A day without
            // an entry gives an empty array, as for a row that does not exist.
            return supabase::test::jsonReply(200, dayPlaces.value(QUrlQuery(request.url).queryItemValue(QStringLiteral("id")), Json::array()));
        }
        if (table == QStringLiteral("zelmo_clients") && request.method == "HEAD") {  // a day's row count
            // The count stands after the slash, so each day reports 3 rows, however many `found`
            // holds.
            return supabase::test::jsonReply(200, Json::array(), {{"Content-Range", "*/3"}});
        }
        if (table == QStringLiteral("zelmo_clients")) {
            // The open day's rows and the search across days are both answered from `found`, with
            // no filter applied.
            return supabase::test::jsonReply(200, found);
        }
        // A table that no test has filled answers as empty and not as an error.
        return supabase::test::jsonReply(200, tables.value(table, Json::array()));
    }

    // Opens a new sheet and remembers it in `screen`. The wait accepts either a month band or some
    // button, because a sheet without years has no band and offers a button to add one. The result
    // of the wait is not checked here; a sheet that never loads shows up in the caller's own
    // expectations.
    ZelmoClientsScreen* openSheet(int width = 1280) {
        screen = open<ZelmoClientsScreen>(width, 800);
        waitFor([this] { return screen->content() && !labelTexts(screen).isEmpty() && (screen->monthBand() || !buttonTexts(screen).isEmpty()); });
        settle();
        return screen;
    }

    // Rejecting counts as cancelling, so closing a dialog here does not carry out its action.
    // settle() then lets whatever waited for the dialog finish.
    static void closeDialogs() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
        settle();
    }

    // Finds the first visible top-level dialog of type D, or null. Hidden ones are passed over, so
    // a dialog that has been closed but not yet deleted does not count as open.
    template <class D>
    static D* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Matches the text or the tool tip, so buttons that show just an icon, such as "Add year", can
    // be pressed by name. It returns right after the first match, because the click may rebuild
    // the widgets and leave the rest of the list pointing at deleted buttons. False means that no
    // visible button matched.
    static bool press(QWidget* widget, const QString& text) {
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(widget) && (button->text() == text || button->toolTip() == text)) {
                button->click();
                settle();
                return true;
            }
        }
        return false;
    }

    // Needs an open sheet with a month band, and at least one month and one day in the tables. The
    // day list fills only after the month is clicked, hence a wait before each click.
    void pickMonthAndDay() {
        waitFor([this] { return !screen->monthBand()->tabs().empty(); });
        screen->monthBand()->tabs().front()->click();
        waitFor([this] { return !screen->dayList()->lines().empty(); });
        screen->dayList()->lines().front()->click();
        settle();
    }

    void shot(QWidget* widget, const QString& name) { test::saveUiShot(widget, ZELMO_UI_SHOTS_DIR "/client-sheet", name); }

    // What a read of each table answers, by table name.
    QMap<QString, Json> tables;
    // By "eq." and the day's id.
    QMap<QString, Json> dayPlaces;
    // The rows answered for zelmo_clients.
    Json found = Json::array();
    // Makes POST requests fail with status 500; reads still succeed.
    bool writesFail = false;
    // The sheet opened last. It is not owned here, so a test that closes the screen and goes on
    // must clear it.
    ZelmoClientsScreen* screen = nullptr;
};

// The month band is missing without years, so the button in the empty state is the way to add the
// first one, and an agent must have it too.
TEST_F(ZelmoClientsScreenTest, EmptySheetAddsThisYearForEveryRole) {
    tables["zelmo_years"] = Json::array();
    signIn(AppRole::agent);
    openSheet();
    EXPECT_TRUE(labelTexts(screen).contains(QStringLiteral("No years yet")));
    shot(window.get(), QStringLiteral("no-years"));
    ASSERT_TRUE(press(screen, QStringLiteral("Add 2026")));
    waitFor([this] { return !sent(QStringLiteral("/zelmo_years"), "POST").empty(); });
    ASSERT_EQ(sent(QStringLiteral("/zelmo_years"), "POST").size(), 1u);
    // Searching the dumped text works whether the body is an object or an array.
    EXPECT_NE(bodyOf(sent(QStringLiteral("/zelmo_years"), "POST").front()).dump().find("2026"), std::string::npos);
    waitFor([this] { return container->read(selectedYearProvider).has_value(); });
    // The years table is still empty, so this id can only have come from the reply to the insert.
    EXPECT_EQ(container->read(selectedYearProvider), QStringLiteral("ynew"));
}

// Closes the sheet between sending the year and receiving the reply. The action must then finish
// without the screen it was started from: a stored year is selected and the list read again, a
// refused one is reported on the window.
TEST_F(ZelmoClientsScreenTest, AYearAddedAsTheSheetClosesIsPickedOrItsFailureReachesTheWindow) {
    // Keeps a follower on the list of years after the sheet has gone, so that a refresh leads to a
    // request that can be counted.
    const state::ProviderSubscription years =
        container->listen(zelmoYearsProvider, [](const state::AsyncValue<std::vector<ZelmoYear>>&) {});
    // The stored case runs first because it expects no toast at all, and the refused case leaves
    // one behind.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "refused" : "stored");
        writesFail = fails;
        openSheet();
        const std::size_t reads = sent(QStringLiteral("/zelmo_years"), "GET").size();
        // Requests are recorded but not answered from here on. createYear() therefore gets as far
        // as its POST and waits there, and the task is kept without being awaited.
        holdRequests();
        QCoro::Task<> adding = ZelmoSheetActions::createYear(screen, *container, 2027);
        ASSERT_TRUE(waitFor([this] { return !sent(QStringLiteral("/zelmo_years"), "POST").empty(); }));

        // The screen goes before the reply is let through; the other way round, the action would
        // finish while the sheet was still open.
        closeScreen();
        screen = nullptr;
        releaseRequests();
        settle();

        if (fails) {
            // An ASSERT, because back() on an empty list would be undefined.
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the sheet";
            EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
        } else {
            EXPECT_GT(sent(QStringLiteral("/zelmo_years"), "GET").size(), reads);
            EXPECT_EQ(container->read(selectedYearProvider), QStringLiteral("ynew"));
            EXPECT_TRUE(toasts().isEmpty());
        }
        // Otherwise the wait for a POST in the second round would be met by the one recorded in
        // the first.
        transport->requests.clear();
    }
}

// Walks from a year to a month and a day, then changes the year and expects the two lower choices
// to be dropped.
TEST_F(ZelmoClientsScreenTest, YearMonthAndDayNavigation) {
    tables["zelmo_column_defs"] = Json::array({column("first_name", "First name", "text"), column("status", "Status", "dropdown"),
                                               column("note_a", "Notes", "text")});
    // The rows cover the looks a sheet can have in one picture: a coloured row, a single
    // highlighted cell, empty cells and a spacer without any cells.
    Json coloured = row("r1", "d5", "Maria", "+12125550101", "Booked", "Dana Demo");
    coloured["row_color"] = "green";
    Json highlighted = row("r2", "d5", "Jon", nullptr, "Pending", nullptr);
    highlighted["cell_highlights"] = Json{{"status", "yellow"}};
    found = Json::array({coloured, highlighted, Json{{"id", "s1"}, {"day_id", "d5"}, {"is_spacer", true}}});
    openSheet();
    ASSERT_NE(screen->monthBand(), nullptr);
    // The picker's value is the year's id, not its number.
    EXPECT_EQ(screen->monthBand()->yearPicker()->currentValue().toString(), QStringLiteral("y26"));
    EXPECT_TRUE(labelTexts(screen->dayList()).contains(QStringLiteral("Pick a month above to see its days.")));
    EXPECT_TRUE(labelTexts(screen->dayContent()).contains(QStringLiteral("Pick a day")));
    shot(window.get(), QStringLiteral("pick-a-day"));

    pickMonthAndDay();
    EXPECT_EQ(container->read(selectedMonthProvider), QStringLiteral("m3"));
    EXPECT_EQ(container->read(selectedDayProvider), QStringLiteral("d5"));
    EXPECT_TRUE(screen->monthBand()->tabs().front()->picked());
    EXPECT_NE(screen->dayContent()->findChild<ZelmoGrid*>(), nullptr);
    shot(window.get(), QStringLiteral("sheet-1280"));
    // The theme applies to the whole application, so it is set back to light below; otherwise the
    // tests that run later in this process would be drawn dark.
    AppTheme::dark().applyTo(*qApp);
    settle();
    shot(window.get(), QStringLiteral("sheet-1280-dark"));
    AppTheme::light().applyTo(*qApp);
    settle();

    // Another year leaves no month and no day picked.
    choose(screen->monthBand()->yearPicker(), 1);
    settle();
    EXPECT_EQ(container->read(selectedYearProvider), QStringLiteral("y25"));
    // These are optionals: nothing picked means no value, not an empty string.
    EXPECT_FALSE(container->read(selectedMonthProvider));
    EXPECT_FALSE(container->read(selectedDayProvider));
    EXPECT_TRUE(labelTexts(screen->dayList()).contains(QStringLiteral("Pick a month above to see its days.")));
    EXPECT_TRUE(labelTexts(screen->dayContent()).contains(QStringLiteral("Pick a day")));
}

// Adding a month or a year selects it, and a day of the earlier month must not stay open under it.
TEST_F(ZelmoClientsScreenTest, ANewMonthOrYearLeavesNoDayOfAnotherOpen) {
    openSheet();
    pickMonthAndDay();
    ASSERT_EQ(container->read(selectedDayProvider), QStringLiteral("d5"));

    ASSERT_TRUE(press(screen->monthBand(), QStringLiteral("Month")));
    auto* months = openDialog<ZelmoSheetMonthDialog>();
    ASSERT_NE(months, nullptr);
    // The month has to be April, the one the server double answers with.
    ASSERT_TRUE(press(months, QStringLiteral("APRIL")));
    ASSERT_TRUE(waitFor([this] { return container->read(selectedMonthProvider) == QStringLiteral("mnew"); }));
    EXPECT_FALSE(container->read(selectedDayProvider));
    EXPECT_TRUE(labelTexts(screen->dayContent()).contains(QStringLiteral("Pick a day")));

    // Adding the month has just cleared the day. Picking one again gives the year step something
    // to clear, so its checks below cannot pass on an already empty selection.
    pickMonthAndDay();
    ASSERT_TRUE(press(screen->monthBand(), QStringLiteral("Add year")));
    auto* prompt = openDialog<ZelmoSheetYearPrompt>();
    ASSERT_NE(prompt, nullptr);
    prompt->field()->setText(QStringLiteral("2027"));
    prompt->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return container->read(selectedYearProvider) == QStringLiteral("ynew"); }));
    EXPECT_FALSE(container->read(selectedMonthProvider));
    EXPECT_FALSE(container->read(selectedDayProvider));
    EXPECT_TRUE(labelTexts(screen->dayContent()).contains(QStringLiteral("Pick a day")));
}

// For each month the picker must open on a sensible day, be limited to that month and send a date
// within it.
TEST_F(ZelmoClientsScreenTest, AddDayOffersOnlyThePickedMonthsDates) {
    const struct {
        const char* month;
        QDate opensOn;
        QDate first;
        QDate last;
    } cases[] = {
        // Today (5 March 2026) is in March; February opens on its first day.
        {"MARCH", QDate(2026, 3, 5), QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {"FEBRUARY", QDate(2026, 2, 1), QDate(2026, 2, 1), QDate(2026, 2, 28)},
    };
    openSheet();
    waitFor([this] { return !screen->monthBand()->tabs().empty(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        for (ZelmoSheetMonthTab* tab : screen->monthBand()->tabs()) {
            if (tab->text() == QLatin1String(c.month)) {
                tab->click();
            }
        }
        ASSERT_TRUE(waitFor([this] { return buttonTexts(screen->dayList()).contains(QStringLiteral("Add day")); }));
        // Requests pile up over both rounds: 0 before March and 1 before February. Comparing with
        // this count finds the new insert and not an older one.
        const std::size_t created = sent(QStringLiteral("/zelmo_days"), "POST").size();
        ASSERT_TRUE(press(screen->dayList(), QStringLiteral("Add day")));
        auto* picker = openDialog<DatePickerDialog>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->date(), c.opensOn);
        EXPECT_EQ(picker->calendar()->minimumDate(), c.first);
        EXPECT_EQ(picker->calendar()->maximumDate(), c.last);
        // A date of another month cannot be chosen: the day added lies in the picked month.
        picker->calendar()->setSelectedDate(QDate(2026, 12, 14));
        // Accepts the picker after 14 December was asked for, a date beyond both 31 March and 28
        // February. The test does not say which day is taken instead, just that it lies in the
        // month.
        picker->actionButton()->click();
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/zelmo_days"), "POST").size() == created + 1; }));
        // Read from the body that was sent, not from the screen. A missing day_date gives an
        // invalid date, which sorts before any valid one and so fails the check below.
        const QDate added = QDate::fromString(
            QString::fromStdString(bodyOf(sent(QStringLiteral("/zelmo_days"), "POST").back()).value("day_date", "")), Qt::ISODate);
        EXPECT_TRUE(added >= c.first && added <= c.last) << added.toString(Qt::ISODate).toStdString();
        settle();
    }
}

// The trailing blank is deliberate: the search has to be kept as typed, since trimming it would
// eat the space between two words while the user is still typing.
TEST_F(ZelmoClientsScreenTest, DaySearchFollowsTypingAndIsKept) {
    openSheet();
    screen->daySearch()->setText(QString());
    // Typed key by key and checked without a wait, so the provider must have followed the last key
    // already.
    QTest::keyClicks(screen->daySearch(), QStringLiteral("Ann "));
    EXPECT_EQ(container->read(zelmoSearchProvider), QStringLiteral("Ann "));
    // The second sheet is a new widget in the same container, so its text can only come from the
    // stored search.
    openSheet();
    EXPECT_EQ(screen->daySearch()->text(), QStringLiteral("Ann "));
}

// Super admins and admins may add years, months and days; agents see none of the three controls.
TEST_F(ZelmoClientsScreenTest, OnlySupervisorsSeeTheAddControls) {
    const struct {
        AppRole role;
        bool adds;
    } cases[] = {{AppRole::superAdmin, true}, {AppRole::admin, true}, {AppRole::agent, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adds ? "supervisor" : "agent");
        // The selection lives in the container and outlasts a sheet, so each role starts without
        // the month picked for the one before.
        container->notifier(selectedMonthProvider).set(std::nullopt);
        signIn(c.role);
        openSheet();
        pickMonthAndDay();
        const QStringList buttons = buttonTexts(screen);
        EXPECT_EQ(buttons.contains(QStringLiteral("Month")), c.adds);
        EXPECT_EQ(buttons.contains(QStringLiteral("Add day")), c.adds);
        // "Add year" is recognised by its tool tip, so it is looked for apart from the button
        // texts.
        bool addYear = false;
        for (QToolButton* button : screen->findChildren<QToolButton*>()) {
            addYear = addYear || button->toolTip() == QStringLiteral("Add year");
        }
        EXPECT_EQ(addYear, c.adds);
    }
}

TEST_F(ZelmoClientsScreenTest, DayListNarrowsBelow1100) {
    // Both sides of the limit: 1099 still gives the narrow list of 190, and 1100 is the first
    // width with 230.
    for (const auto& [width, listWidth] : {std::pair{1099, 190}, std::pair{1100, 230}}) {
        openSheet(width);
        EXPECT_EQ(screen->dayList()->width(), listWidth) << width;
        if (width == 1099) {
            pickMonthAndDay();
            shot(window.get(), QStringLiteral("sheet-1099-narrow"));
        }
    }
}

// Opens the year list in three layouts and on both years, and checks that the pop-up lies inside
// the window and that no year is cut off.
TEST_F(ZelmoClientsScreenTest, TheYearPickersPopupOpensWholeInsideTheWindow) {
    FitToWindow::install();
    const struct {
        const char* name;
        int width;
        int height;
        // The band alone at the window's top edge, where the pop-up opened on the second year would
        // start above the window.
        bool bandAtTop;
    } cases[] = {{"1280x720", 1280, 720, false}, {"1024x700", 1024, 700, false}, {"band-at-top", 1024, 700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Away from the screen's corner there is still screen beyond the window's top and left
        // edges, so the pop-up is not kept inside the window merely by the edge of the screen.
        window->move(100, 100);
        ZelmoSheetMonthBand* band = nullptr;
        if (c.bandAtTop) {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            // The layout hands the band to the page, so it goes away with the page.
            band = new ZelmoSheetMonthBand(*container, {ZelmoYear{QStringLiteral("y26"), 2026}, ZelmoYear{QStringLiteral("y25"), 2025}});
            column->addWidget(band);
            column->addStretch(1);
            show(page, c.width, c.height);
        } else {
            screen = open<ZelmoClientsScreen>(c.width, c.height);
            ASSERT_TRUE(waitFor([this] { return screen->monthBand() != nullptr; }));
            band = screen->monthBand();
        }
        settle();
        QComboBox* years = band->yearPicker()->combo();
        // Opened on the second year too: the pop-up then moves up to put that year over the box.
        for (int current : {0, 1}) {
            years->setCurrentIndex(current);
            years->showPopup();
            settle();
            // The pop-up is a window of its own, and the view's window() leads to it.
            QWidget* popup = years->view()->window();
            ASSERT_TRUE(popup->isVisible());
            // The pop-up's geometry is in screen coordinates, so the window's area is converted to
            // them before the two are compared.
            const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
            EXPECT_TRUE(frame.contains(popup->geometry())) << "opened on " << current;
            // The viewport's rectangle and visualRect() share the viewport's coordinates. bottom()
            // is the last pixel inside, so an item ending exactly at the edge still fits, which is
            // why the check uses <=.
            const QRect room = years->view()->viewport()->rect();
            for (int row = 0; row < years->count(); ++row) {
                const QRect item = years->view()->visualRect(years->model()->index(row, 0));
                EXPECT_TRUE(item.top() >= room.top() && item.bottom() <= room.bottom())
                    << "year " << years->itemText(row).toStdString() << " is cut, opened on " << current;
            }
            // Grabbing the window leaves out the pop-up, so it is painted in afterwards at its
            // offset from the window. With the window at (100, 100) and the pop-up at (140, 150),
            // it is drawn at (40, 50).
            QImage picture = window->grab().toImage();
            QPainter painter(&picture);
            painter.drawPixmap(popup->geometry().topLeft() - frame.topLeft(), popup->grab());
            // The painter has to let go of the picture before it is saved.
            painter.end();
            QDir().mkpath(ZELMO_UI_SHOTS_DIR "/client-sheet");
            picture.save(QStringLiteral(ZELMO_UI_SHOTS_DIR "/client-sheet/year-picker-%1-%2.png").arg(QLatin1String(c.name)).arg(current));
            // Closed before the next round, so that the list opens afresh on the other year.
            years->hidePopup();
            settle();
        }
    }
}

// The order tried is this year, next year, last year. With 2026 and 2025 listed, 2026 is taken and
// 2027 is free; with 2027 and 2026 listed, 2025 is left. When all three are taken, this year is
// suggested again.
TEST(ZelmoSheetActions, SuggestsTheFirstFreeOfThisNextAndLastYear) {
    const struct {
        std::vector<int> listed;
        int suggested;
    } cases[] = {{{}, 2026}, {{2026, 2025}, 2027}, {{2027, 2026}, 2025}, {{2027, 2026, 2025}, 2026}};
    for (const auto& c : cases) {
        std::vector<ZelmoYear> years;
        for (int y : c.listed) {
            years.push_back({QString::number(y), y});
        }
        EXPECT_EQ(ZelmoSheetActions::suggestedYear(years, 2026), c.suggested);
    }
}

// An unusable text keeps the prompt open, so visibility is the sign of refusal; it must be shown
// first for that to mean anything. Blanks around a number are accepted, and " 2031 " gives 2031.
TEST_F(ZelmoClientsScreenTest, YearPromptAcceptsOnlyAWholeNumber) {
    ZelmoSheetYearPrompt prompt(QStringLiteral("2027"));
    prompt.show();
    for (const char* text : {"", "20x7", "  "}) {
        prompt.field()->setText(QString::fromLatin1(text));
        prompt.actionButton()->click();
        EXPECT_TRUE(prompt.isVisible()) << text;
    }
    prompt.field()->setText(QStringLiteral(" 2031 "));
    prompt.actionButton()->click();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.value(), 2031);
}

// Follows a search from a blank text to its results, then from a result to the day it lies in.
TEST_F(ZelmoClientsScreenTest, SearchAcrossAllDays) {
    openSheet();
    pickMonthAndDay();
    screen->_globalSearch();
    settle();
    auto* dialog = openDialog<ZelmoSheetSearchDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Search the whole sheet, not just the open day.")));
    test::saveUiShot(dialog, ZELMO_UI_SHOTS_DIR "/client-sheet", QStringLiteral("search-before"));

    // A blank text asks nothing and matches nothing.
    const std::size_t asked = sent(QStringLiteral("/zelmo_clients")).size();
    // Opening the day has already read zelmo_clients, so the count is compared with the one taken
    // just before and not with zero.
    dialog->_search();
    settle();
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Nothing matched.")));
    EXPECT_EQ(sent(QStringLiteral("/zelmo_clients")).size(), asked);
    test::saveUiShot(dialog, ZELMO_UI_SHOTS_DIR "/client-sheet", QStringLiteral("search-nothing"));

    // Day d9 is not in the days table; its place comes from this entry. It lies in February, while
    // March is the month picked now, so a jump that kept the open month would be noticed.
    dayPlaces["eq.d9"] = Json::array({Json{{"month_id", "m2"}, {"month", Json{{"year_id", "y26"}}}}});
    found = Json::array({row("r1", "d9", "Ann", "+12125550142", "BOOKED", "Dana Demo"),
                         row("r2", "d9", nullptr, nullptr, "", nullptr)});
    dialog->field()->setText(QStringLiteral("ann"));
    dialog->_search();
    waitFor([&] { return dialog->found().size() == 2; });
    settle();
    // Number, status and agent are joined in that order and empty parts are left out, so the
    // second row, which has none of them, gives an empty text.
    EXPECT_EQ(ZelmoSheetSearchDialog::detailOf(dialog->found()[0]), QStringLiteral("+12125550142  -  BOOKED  -  Dana Demo"));
    EXPECT_EQ(ZelmoSheetSearchDialog::detailOf(dialog->found()[1]), QString());
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Unnamed row")));
    test::saveUiShot(dialog, ZELMO_UI_SHOTS_DIR "/client-sheet", QStringLiteral("search-results"));

    // Opening a found row closes the dialog, opens its day in the day's own month and year (not the
    // month picked before) and shows the row's detail.
    QPushButton* first = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // A result is found by the row id stored on its button, which does not depend on how the
        // text is written.
        if (button->property("rowId").toString() == QStringLiteral("r1")) {
            first = button;
        }
    }
    ASSERT_NE(first, nullptr);
    first->click();
    settle();
    EXPECT_EQ(openDialog<ZelmoSheetSearchDialog>(), nullptr);
    ZelmoRowDetail* detail = nullptr;
    // The day's place is looked up before the detail opens, so the dialog may take a while. The
    // assignment inside the condition keeps the one that was found.
    ASSERT_TRUE(waitFor([&] { return (detail = openDialog<ZelmoRowDetail>()) != nullptr; }));
    EXPECT_EQ(detail->row().id, QStringLiteral("r1"));
    EXPECT_EQ(container->read(selectedYearProvider), QStringLiteral("y26"));
    EXPECT_EQ(container->read(selectedMonthProvider), QStringLiteral("m2"));
    EXPECT_EQ(container->read(selectedDayProvider), QStringLiteral("d9"));
    settle();
    // Collecting all the picked tabs also catches March staying marked next to February.
    QStringList picked;
    for (ZelmoSheetMonthTab* tab : screen->monthBand()->tabs()) {
        if (tab->picked()) {
            picked.append(tab->text());
        }
    }
    EXPECT_EQ(picked, QStringList{QStringLiteral("FEBRUARY")});
    detail->closeButton()->click();
    settle();
}

}  // namespace
