/*
 * Drives the grid widget with mouse clicks and toolbar presses, and checks the outcome on screen,
 * in the shared selection and in the HTTP requests sent. One fixture feeds the grid from vectors
 * the test owns, so a reload hands those vectors back and raises a counter. The other lets rows
 * come from a fake backend and keeps the database revision in the test's hands. Loading and
 * writing are asynchronous, so the tests note a count first, act, and then wait for a condition
 * rather than checking straight away.
 */
#include "screen_fixture.h"
#include "../widgets/ui_shot.h"

#include "core/notifications/toast_bar.h"
#include "core/theme/app_theme.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_cell_editor.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_grid_delegate.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "features/client_sheet/application/zelmo_grid_selection.h"
#include "features/client_sheet/presentation/zelmo_grid_toolbar.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/widgets/shell/confirm_dialog.h"

#include "fake_transport.h"
#include "state/stream_provider.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>
#include <optional>

using namespace zelmo;

namespace {

// The width is part of the column definition, which lets the layout test add up the widths it
// expects.
ZelmoColumn column(const char* key, const char* label, const char* type, double width = 140) {
    return ZelmoColumn::fromMap(Json{
        {"id", key}, {"column_key", key}, {"label", label}, {"data_type", type}, {"is_system", true}, {"width", width}});
}

// Returns JSON instead of a parsed row, so a caller can add keys before parsing, and a fake reply
// can use the same data.
Json rowMap(const char* id, const char* first, const char* last, int sortOrder) {
    return Json{{"id", id},          {"day_id", "d1"},       {"first_name", first}, {"last_name", last},
                {"sort_order", sortOrder}, {"status", "Booked"}, {"tour_time", "09:30:00"},
                {"tour_date", "2026-03-05"}};
}

// The grid shows r1, r2, the spacer s1 and r3 at rows 0 to 3, with sort orders falling from 40 to
// 10. Tests address rows by these positions, so changing the order here changes what their clicks
// hit.
class ZelmoGridTest : public test::ScreenFixture {
protected:
    ZelmoGridTest() {
        // The default backend: an insert into the table answers with the created row, other
        // requests with an empty list. Tests that need other answers replace the handler.
        transport->handler = [this](const supabase::HttpRequest& request) {
            if (request.method == "POST" && request.url.path().endsWith(QStringLiteral("/zelmo_clients"))) {
                return supabase::test::jsonReply(201, Json::array({rowMap("new", "", "", 0)}));
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        // Grid columns are one higher than positions in this list because of the lead column: the
        // phone column is 3, the status 6 and the notes 7.
        columns = {column("first_name", "First name", "text", 120), column("last_name", "Last name", "text", 120),
                   column("primary_number", "Primary", "phone", 150), column("tour_date", "Tour date", "date", 100),
                   column("tour_time", "Time", "time", 80), column("status", "Status", "dropdown", 110),
                   column("note_a", "Notes", "text", 200)};
        // Between them the rows carry row colours, cell highlights, a long note and a spacer,
        // which gives the screenshots something of each to show.
        Json green = rowMap("r1", "Maria", "Santos", 40);
        green["row_color"] = "green";
        green["primary_number"] = "(212) 555-0101";
        green["primary_number_e164"] = "+12125550101";
        Json highlighted = rowMap("r2", "Jon", "Reyes", 30);
        highlighted["cell_highlights"] = Json{{"status", "yellow"}, {"first_name", "white"}};
        highlighted["note_a"] = "Prefers a late tour, call after five in the evening please";
        Json spacer{{"id", "s1"}, {"day_id", "d1"}, {"is_spacer", true}, {"sort_order", 20}};
        Json selected = rowMap("r3", "Ana", "Lopez", 10);
        selected["row_color"] = "red";
        selected["cell_highlights"] = Json{{"last_name", "blue"}};
        for (const Json& map : {green, highlighted, spacer, selected}) {
            rows.push_back(ZelmoRow::fromMap(map));
        }
        // This comes before the sign-in and the choice of day, since the day is set through the
        // container it starts.
        startContainer({
            state::overrideWith(zelmoColumnsProvider,
                                [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoColumn>> { co_return std::vector<ZelmoColumn>(columns); }),
            state::overrideWith(zelmoRowsProvider, [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoRow>> {
                // Counts provider runs, so a test can tell a fresh load from rows that were
                // already there.
                ++rowLoads;
                // Hands out a copy, so a test may change `rows` and then invalidate the provider
                // to act out a change at the source.
                co_return std::vector<ZelmoRow>(rows);
            }),
        });
        startRouter({QStringLiteral("/"), QStringLiteral("/zelmo-clients")}, QStringLiteral("/zelmo-clients"));
        signIn(AppRole::admin);
        container->notifier(selectedDayProvider).set(QStringLiteral("d1"));
    }

    // Returns once the sheet is showing. An empty day shows a message in place of the sheet, so a
    // test for that case has to open the grid itself.
    ZelmoGrid* openGrid(int width = 1280) {
        ZelmoGrid* grid = open<ZelmoGrid>(width, 520);
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(waitFor([grid] { return grid->showsSheet(); }));
        return grid;
    }

    // Clicks the lead column's tick box of `row`.
    static void tick(ZelmoGrid* grid, int row) {
        // The box is painted and is no widget of its own, so the click goes to the viewport at a
        // point worked out from the cell. visualRect already gives viewport coordinates; the row
        // has to be scrolled into view for the click to land.
        const QRect cell = grid->view()->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, ZelmoGridDelegate::tickRect(cell).center());
    }

    std::vector<ZelmoColumn> columns;
    std::vector<ZelmoRow> rows;
    int rowLoads = 0;
};

}  // namespace

TEST_F(ZelmoGridTest, LaysOutTheSheetAndShowsCellsByType) {
    ZelmoGrid* grid = openGrid();
    // The lead column's 84 plus the seven defined widths makes 964. That is less than the 1280 of
    // the window, and the columns keep their widths instead of stretching to fill it.
    EXPECT_EQ(grid->sheetWidth(), 84 + 120 + 120 + 150 + 100 + 80 + 110 + 200);
    EXPECT_EQ(grid->view()->columnWidth(0), ZelmoGrid::kLeadWidth);
    EXPECT_EQ(grid->view()->columnWidth(3), 150);
    // Row 2 is the spacer, which is as high as kRowHeight like a data row would be.
    EXPECT_EQ(grid->view()->rowHeight(2), ZelmoGrid::kRowHeight);
    EXPECT_EQ(grid->view()->horizontalHeader()->height(), ZelmoGrid::kHeaderHeight);
    const ZelmoGridModel* model = grid->model();
    // The row's raw number is "(212) 555-0101"; the E.164 form is preferred.
    EXPECT_EQ(model->text(0, 3), QStringLiteral("+12125550101"));
    EXPECT_EQ(model->text(0, 4), QStringLiteral("3/5/2026"));
    EXPECT_EQ(model->text(0, 5), QStringLiteral("09:30"));
    EXPECT_EQ(model->text(1, 7), QStringLiteral("Prefers a late tour, call after five in the evening please"));
    // r1 has no note, so its cell shows the placeholder.
    EXPECT_EQ(model->text(0, 7), QStringLiteral("--"));

    // The painted buttons of the lead column have their tooltips.
    const auto* delegate = qobject_cast<ZelmoGridDelegate*>(grid->view()->itemDelegate());
    const QRect lead = grid->view()->visualRect(model->index(0, 0));
    EXPECT_EQ(delegate->toolTipAt(0, lead, ZelmoGridDelegate::openRect(lead).center()), QStringLiteral("Open row"));
    // The same lead cell gives no tooltip over the tick box, so the answer depends on the point
    // within the cell and not on the cell alone.
    EXPECT_EQ(delegate->toolTipAt(0, lead, ZelmoGridDelegate::tickRect(lead).center()), QString());
    // A spacer has a remove button in its lead cell instead of the open button.
    const QRect spacer = grid->view()->visualRect(model->index(2, 0));
    EXPECT_EQ(delegate->toolTipAt(2, spacer, ZelmoGridDelegate::removeSpacerRect(spacer).center()), QStringLiteral("Remove spacer"));
}

TEST_F(ZelmoGridTest, TicksMakeASharedSelectionThatOnlyClearEmpties) {
    ZelmoGrid* grid = openGrid();
    ZelmoGridToolbar* toolbar = grid->toolbar();
    EXPECT_TRUE(toolbar->count()->isHidden());

    tick(grid, 3);
    tick(grid, 0);
    // The ids stand in the order of ticking, r3 before r1, although r1 is the upper row.
    EXPECT_EQ(container->read(zelmoSelectedRowsProvider), (QStringList{"r3", "r1"}));
    EXPECT_EQ(toolbar->count()->text(), QStringLiteral("2 selected"));
    EXPECT_FALSE(toolbar->deleteButton()->isHidden());
    EXPECT_TRUE(grid->model()->isSelected(3));

    // A spacer has no tick box: a click there selects nothing.
    tick(grid, 2);
    EXPECT_EQ(container->read(zelmoSelectedRowsProvider).size(), 2);

    // The selection outlives the grid, and a reload keeps it.
    closeScreen();
    // From here on the toolbar is fetched through the new grid, as the earlier pointer belongs to
    // the closed screen.
    grid = openGrid();
    EXPECT_EQ(grid->toolbar()->count()->text(), QStringLiteral("2 selected"));
    // A second tick on r3 takes it out again, which leaves r1. This works on a selection made in
    // the earlier grid.
    tick(grid, 3);
    EXPECT_EQ(container->read(zelmoSelectedRowsProvider), (QStringList{"r1"}));

    // The role changes while the grid is open and r1 is still ticked. Deleting disappears for an
    // agent, colouring stays.
    signIn(AppRole::agent);
    EXPECT_TRUE(grid->toolbar()->deleteButton()->isHidden());
    EXPECT_FALSE(grid->toolbar()->colorButton()->isHidden());

    grid->toolbar()->clearButton()->click();
    EXPECT_TRUE(container->read(zelmoSelectedRowsProvider).isEmpty());
    EXPECT_TRUE(grid->toolbar()->count()->isHidden());
}

TEST_F(ZelmoGridTest, AReloadRepaintsOnlyTheChangedRow) {
    ZelmoGrid* grid = openGrid();
    // Both spies are attached after the first load, so they count what the reload does and nothing
    // else.
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    // The new r2 has another first name and also lacks the old note and highlights. Several cells
    // differ, yet a single dataChanged for the row is expected.
    Json map = rowMap("r2", "Jonathan", "Reyes", 30);
    rows[1] = ZelmoRow::fromMap(map);
    // Taken before the invalidation, so the wait below cannot be met by a load that had already
    // happened.
    const int loads = rowLoads;
    container->invalidate(zelmoRowsProvider);
    ASSERT_TRUE(waitFor([&] { return rowLoads > loads && grid->model()->text(1, 1) == QStringLiteral("Jonathan"); }));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_TRUE(grid->showsSheet());
}

// The grid against the backend's rows, with the database revision in the test's hands.
class ZelmoLiveGridTest : public test::ScreenFixture {
protected:
    ZelmoLiveGridTest() {
        // Jon comes first, so he is at grid row 0, the row that the test below renames and clicks.
        backendRows = Json::array({rowMap("r2", "Jon", "Reyes", 10), rowMap("r1", "Maria", "Santos", 20)});
        transport->handler = [this](const supabase::HttpRequest& request) {
            if (request.method == "GET" && request.url.path().endsWith(QStringLiteral("/zelmo_clients"))) {
                // Content-Range gives the span and, after the slash, the total, here "0-1/2". The
                // span is written out by hand and fits two rows, so a test that changes the number
                // of rows has to change it too.
                return supabase::test::jsonReply(200, backendRows,
                                                 {{"Content-Range", "0-1/" + QByteArray::number(qsizetype(backendRows.size()))}});
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        startContainer({
            state::overrideWith(zelmoColumnsProvider,
                                [](state::Ref&) -> QCoro::Task<std::vector<ZelmoColumn>> {
                                    co_return std::vector<ZelmoColumn>{column("first_name", "First name", "text")};
                                }),
            state::overrideWith(databaseRevisionProvider, [this](state::Ref&, state::StreamSink<int> sink) {
                // Starts the stream at revision 0 and keeps the sink, so that a test can announce
                // a database change whenever it likes.
                sink.add(0);
                revision = sink;
            }),
        });
        startRouter({QStringLiteral("/"), QStringLiteral("/zelmo-clients")}, QStringLiteral("/zelmo-clients"));
        signIn(AppRole::admin);
        container->notifier(selectedDayProvider).set(QStringLiteral("d1"));
    }

    Json backendRows;
    // Stays empty until something first reads the revision provider, which is why it is checked
    // before use.
    std::optional<state::StreamSink<int>> revision;
};

TEST_F(ZelmoLiveGridTest, AnotherUsersChangeReachesTheOpenGridAndTheEditorOpensWithIt) {
    ZelmoGrid* grid = open<ZelmoGrid>(1280, 520);
    ASSERT_TRUE(waitFor([grid] { return grid->showsSheet() && grid->model()->rowCount() == 2; }));
    EXPECT_EQ(grid->model()->text(0, 1), QStringLiteral("Jon"));
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);

    // Someone else renames Jon; the backend's change feed bumps the revision.
    backendRows[0]["first_name"] = "Jonathan";
    ASSERT_TRUE(revision);
    revision->add(1);
    ASSERT_TRUE(waitFor([grid] { return grid->model()->text(0, 1) == QStringLiteral("Jonathan"); }));
    EXPECT_EQ(reset.count(), 0) << "the rows are updated in place";

    // Opening the editor after the update shows that it starts from the new value and not from the
    // one the grid first loaded.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->view()->visualRect(grid->model()->index(0, 1)).center());
    // Looked up again on each poll, because the editor may not exist yet right after the click.
    ZelmoCellEditor* editor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        editor = grid->findChild<ZelmoCellEditor*>();
        return editor && editor->isVisible();
    }));
    ASSERT_NE(editor->textBox(), nullptr);
    EXPECT_EQ(editor->textBox()->toPlainText(), QStringLiteral("Jonathan"));
    // Cancelled so that the test ends without writing.
    editor->cancelButton()->click();
}

TEST_F(ZelmoGridTest, ANewRowGoesBelowTheDaysLowestAndASecondPressAddsNoSecondRow) {
    // A new row goes ten below the lowest sort order the server reports: -20 gives -30. The grid's
    // own lowest is 10, which would give 0, so -30 proves the server was asked. A day without rows
    // starts at 0.
    const struct {
        const char* name;
        bool empty;
        bool spacer;
        int sortOrder;
    } cases[] = {
        {"after the last row", false, false, -30},
        {"spacer after the last row", false, true, -30},
        {"first row of an empty day", true, false, 0},
    };
    for (const auto& c : cases) {
        // Clearing `rows` lasts for the rest of the test, so the empty day has to be the last
        // case.
        if (c.empty) {
            rows.clear();
        }
        // The day's lowest row as the server holds it, whatever the grid has loaded.
        transport->handler = [&c](const supabase::HttpRequest& request) {
            if (request.url.path().endsWith(QStringLiteral("/zelmo_clients"))) {
                return request.method == "POST" ? supabase::test::jsonReply(201, rowMap("new", "", "", 0))
                       : c.empty                ? supabase::test::jsonReply(200, Json::array())
                                                : supabase::test::jsonReply(200, Json::array({{{"sort_order", -20}}}));
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        // Makes the next grid load `rows` as they are for this case, instead of keeping the result
        // of the one before.
        container->invalidate(zelmoRowsProvider);
        ZelmoGrid* grid = open<ZelmoGrid>(1280, 520);
        // Waits for the row count, since the sheet never appears for the empty day.
        ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == int(rows.size()) && rowLoads > 0; })) << c.name;
        QCoreApplication::processEvents();
        // Requests pile up over the cases, so inserts are compared with the count before the
        // press.
        const size_t before = sent(QStringLiteral("/zelmo_clients"), "POST").size();
        if (c.empty) {
            EXPECT_FALSE(grid->showsSheet()) << c.name;
            EXPECT_TRUE(labelTexts(grid).contains(QStringLiteral("No rows for this day"))) << c.name;
        }
        QPushButton* button = c.spacer ? grid->toolbar()->spacerButton() : grid->toolbar()->addRowButton();
        const int reloads = rowLoads;
        // The second press comes while the first row is still being added.
        holdRequests();
        button->click();
        button->click();
        releaseRequests();
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/zelmo_clients"), "POST").size() > before; })) << c.name;
        ASSERT_TRUE(waitFor([&] { return rowLoads > reloads; })) << c.name;
        // Checked after the reload, when an insert sent by the second press would be in the count
        // as well.
        EXPECT_EQ(sent(QStringLiteral("/zelmo_clients"), "POST").size(), before + 1) << c.name;
        const Json body = bodyOf(sent(QStringLiteral("/zelmo_clients"), "POST").back());
        // Accepts an insert sent as a single object or as a list holding one.
        const Json& inserted = body.is_array() ? body[0] : body;
        // The fallbacks here and on the next check differ from the expected values, so a key
        // missing from the body fails the test instead of passing by chance.
        EXPECT_EQ(inserted.value("sort_order", -1), c.sortOrder) << c.name << body.dump();
        EXPECT_EQ(inserted.value("is_spacer", !c.spacer), c.spacer) << c.name;
        EXPECT_EQ(inserted.value("day_id", ""), "d1") << c.name;
    }
}

TEST_F(ZelmoGridTest, WriteActionsFromTheGridReachTheBackendAndReloadTheRows) {
    // The entry of the menu on screen that stands for `key`.
    const auto menuAction = [](const QString& key) -> QAction* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu || !menu->isVisible()) {
                continue;
            }
            for (QAction* action : menu->actions()) {
                if (action->data().toString() == key) {
                    return action;
                }
            }
        }
        return nullptr;
    };
    const auto cellCenter = [](ZelmoGrid* grid, int row, int column) {
        return grid->view()->visualRect(grid->model()->index(row, column)).center();
    };
    const auto confirmDialog = [](ZelmoGrid* grid) {
        for (ConfirmDialog* dialog : grid->findChildren<ConfirmDialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        // The cast gives both return statements the same type, which a lambda with a deduced
        // return type requires.
        return static_cast<ConfirmDialog*>(nullptr);
    };
    // Each case opens a new grid, performs one action and names the request that should result.
    // The filters tie the write to the right rows, and the field to the right part of the body.
    const struct {
        const char* name;
        // An ASSERT that fails inside an action leaves that action and not the test, so the checks
        // after it still run.
        std::function<void(ZelmoGrid*)> act;
        QByteArray method;     // empty: nothing may be written
        QStringList filters;   // in the written request's query
        const char* field;     // in its body
    } cases[] = {
        {"delete the ticked rows once confirmed",
         [&](ZelmoGrid* grid) {
             // Rows 3 and 0 are r3 and r1; both ids have to be in the filter of one DELETE.
             tick(grid, 3);
             tick(grid, 0);
             grid->toolbar()->deleteButton()->click();
             ConfirmDialog* dialog = nullptr;
             ASSERT_TRUE(waitFor([&] { return (dialog = confirmDialog(grid)) != nullptr; }));
             EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Delete 2 row(s)?")));
             dialog->actionButton()->click();
         },
         "DELETE", {"id=in.", "r3", "r1"}, nullptr},
        {"keep the rows when the confirmation is dismissed",
         [&](ZelmoGrid* grid) {
             // The tick on r1 is expected to survive the dismissal, so the user can press delete
             // again.
             tick(grid, 0);
             grid->toolbar()->deleteButton()->click();
             ConfirmDialog* dialog = nullptr;
             ASSERT_TRUE(waitFor([&] { return (dialog = confirmDialog(grid)) != nullptr; }));
             dialog->dismissButton()->click();
         },
         {}, {}, nullptr},
        {"colour the ticked rows",
         [&](ZelmoGrid* grid) {
             // Row 1 is r2, the id the filter must carry.
             tick(grid, 1);
             grid->toolbar()->colorButton()->click();
             QAction* action = nullptr;
             ASSERT_TRUE(waitFor([&] { return (action = menuAction(QStringLiteral("blue"))) != nullptr; }));
             action->trigger();
         },
         "PATCH", {"id=in.", "r2"}, "row_color"},
        {"highlight a cell from its menu",
         [&](ZelmoGrid* grid) {
             // Column 6 is the status cell of r1. A highlight is written for one row by its id,
             // whereas colouring goes out with a list of ids.
             QTest::mouseClick(grid->view()->viewport(), Qt::RightButton, {}, cellCenter(grid, 0, 6));
             QAction* action = nullptr;
             ASSERT_TRUE(waitFor([&] { return (action = menuAction(QStringLiteral("yellow"))) != nullptr; }));
             action->trigger();
         },
         "PATCH", {"id=eq.r1"}, "cell_highlights"},
        {"remove a spacer",
         [&](ZelmoGrid* grid) {
             // No dialog is answered here: removing a spacer sends its DELETE without a
             // confirmation.
             const QRect lead = grid->view()->visualRect(grid->model()->index(2, 0));
             QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, ZelmoGridDelegate::removeSpacerRect(lead).center());
         },
         "DELETE", {"id=in.", "s1"}, nullptr},
        {"edit a cell from the grid",
         [&](ZelmoGrid* grid) {
             QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellCenter(grid, 0, 1));
             ZelmoCellEditor* editor = nullptr;
             ASSERT_TRUE(waitFor([&] {
                 editor = grid->findChild<ZelmoCellEditor*>();
                 return editor && editor->isVisible();
             }));
             ASSERT_NE(editor->textBox(), nullptr);
             editor->textBox()->setPlainText(QStringLiteral("Mara"));
             editor->saveButton()->click();
         },
         "PATCH", {"id=eq.r1"}, "first_name"},
    };
    // Set after the case table but before the first grid opens, so it replaces the fixture's
    // handler for the whole loop.
    transport->handler = [](const supabase::HttpRequest& request) {
        // An update answers with the one row it changed, as the backend does.
        return supabase::test::jsonReply(200, request.method == "PATCH" ? Json::array({rowMap("r1", "Mara", "Santos", 40)})
                                                                         : Json::array());
    };
    for (const auto& c : cases) {
        // The selection outlives a grid. A tick left over from an earlier case would be switched
        // off by the next click on the same row.
        container->notifier(zelmoSelectedRowsProvider).set({});
        ZelmoGrid* grid = openGrid();
        // Cleared once the grid is loaded, so what is recorded from here on follows from the
        // action.
        transport->requests.clear();
        const int loads = rowLoads;
        c.act(grid);
        if (c.method.isEmpty()) {
            // There is no event to wait for when nothing should be written, so the test lets
            // things settle and then looks at the requests made.
            settle();
            for (const supabase::HttpRequest& request : transport->requests) {
                EXPECT_EQ(request.method, "GET") << c.name;
            }
            EXPECT_FALSE(container->read(zelmoSelectedRowsProvider).isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/zelmo_clients"), c.method).empty(); })) << c.name;
        const supabase::HttpRequest write = sent(QStringLiteral("/zelmo_clients"), c.method).back();
        for (const QString& filter : c.filters) {
            EXPECT_TRUE(supabase::test::decodedQuery(write).contains(filter)) << c.name << supabase::test::decodedQuery(write).toStdString();
        }
        if (c.field) {
            EXPECT_TRUE(bodyOf(write).contains(c.field)) << c.name << bodyOf(write).dump();
        }
        // The rows are read again once the write is in; a delete also empties the selection.
        EXPECT_TRUE(waitFor([&] { return rowLoads > loads; })) << c.name;
        if (c.method == "DELETE") {
            EXPECT_TRUE(container->read(zelmoSelectedRowsProvider).isEmpty()) << c.name;
        }
    }
}

TEST_F(ZelmoGridTest, Shots) {
    const QString folder = QStringLiteral(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/client-sheet");
    // Ticked before opening, so the pictures show a selected row and the toolbar in its selection
    // state.
    container->notifier(zelmoSelectedRowsProvider).set({QStringLiteral("r3")});
    ZelmoGrid* grid = openGrid(1280);
    test::saveUiShot(window.get(), folder, QStringLiteral("grid-1280"));
    AppTheme::dark().applyTo(*qApp);
    settle();
    test::saveUiShot(window.get(), folder, QStringLiteral("grid-1280-dark"));
    // The theme applies to the whole application, so the light one is put back for the pictures
    // and tests that follow.
    AppTheme::light().applyTo(*qApp);
    settle();
    grid = openGrid(1099);
    test::saveUiShot(window.get(), folder, QStringLiteral("grid-1099"));
    // The grid stays open while its rows vanish, so this picture comes from a reload and not from
    // opening an empty day.
    rows.clear();
    container->invalidate(zelmoRowsProvider);
    ASSERT_TRUE(waitFor([grid] { return grid->model()->rowCount() == 0 && !grid->showsSheet(); }));
    test::saveUiShot(window.get(), folder, QStringLiteral("grid-empty-day"));
}

TEST_F(ZelmoGridTest, ColouringASelectionSkipsARowSomeoneElseDeletedAndSaysSo) {
    QStringList coloured{QStringLiteral("r1")};  // r3 was deleted by someone else
    // An update answers with the ids it changed. Both r3 and r1 are asked for and r1 alone comes
    // back, so the missing id is how the app learns that r3 is gone.
    transport->handler = [&](const supabase::HttpRequest& request) {
        Json rows = Json::array();
        if (request.method == "PATCH") {
            for (const QString& id : coloured) {
                rows.push_back(Json{{"id", id.toStdString()}});
            }
        }
        return supabase::test::jsonReply(200, rows);
    };
    ZelmoGrid* grid = openGrid();
    // r3 can still be ticked because the fixture's rows go on listing it, like a grid that has not
    // heard of the deletion yet.
    tick(grid, 3);
    tick(grid, 0);
    const int loadsBefore = rowLoads;
    // Emits the toolbar's signal directly, which skips the colour menu; the menu itself is used in
    // the write actions test.
    emit grid->toolbar()->colorChosen(QStringLiteral("blue"));
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts().back()->kind(), ToastKind::warning);
    EXPECT_EQ(toasts().back()->message(), QStringLiteral("Skipped 1 row that someone else deleted."));
    // The rows come from the overridden provider, so the reload adds no request to this table and
    // the one counted is the PATCH.
    EXPECT_EQ(transport->sentTo(QStringLiteral("/zelmo_clients")).size(), 1u) << "one write for the whole selection";
    // The deleted row leaves the selection, so the next colouring no longer asks for it.
    EXPECT_EQ(container->read(zelmoSelectedRowsProvider), QStringList{QStringLiteral("r1")});
    EXPECT_TRUE(waitFor([&] { return rowLoads > loadsBefore; })) << "the rows are read again";

    // Colouring what is left works at once.
    transport->requests.clear();
    emit grid->toolbar()->colorChosen(QStringLiteral("green"));
    ASSERT_TRUE(waitFor([this] { return transport->sentTo(QStringLiteral("/zelmo_clients")).size() == 1; }));
    // The id list is quoted and percent-encoded in the URL, hence the full decoding before
    // comparing. r3 must not appear in it.
    EXPECT_EQ(QUrlQuery(transport->requests.back().url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), QStringLiteral(R"(in.("r1"))"));
}
