/*
 * Exercises the dialog that shows one row in full, with its title, phone chips, fields, colour
 * picker and edit history. The JSON in `stored` plays the database: reads return it, an accepted
 * PATCH is merged into it, and flags make the fake backend refuse or ignore a write. An edit
 * therefore travels from the dialog through the transport into `stored` and back by a new read,
 * and the tests wait for the new value to show. The grid's row provider reads the same JSON and
 * counts its loads, which shows whether the grid is refreshed too.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_cell_editor.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_grid_delegate.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "features/client_sheet/presentation/zelmo_row_color_picker.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
#include "features/client_sheet/presentation/zelmo_row_field.h"
#include "features/client_sheet/presentation/zelmo_row_field_grid.h"
#include "features/client_sheet/presentation/zelmo_row_history.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

using namespace zelmo;

namespace {

// A column with `isSystem` false keeps its value inside the row's extra_data object instead of
// under a key of its own.
ZelmoColumn column(const char* key, const char* label, const char* type, bool isSystem = true) {
    return ZelmoColumn::fromMap(Json{{"id", key}, {"column_key", key}, {"label", label}, {"data_type", type}, {"is_system", isSystem}});
}

// Shapes one field's edit as the history table stores it: the field name maps to an object with
// the old and the new value.
Json change(const char* field, Json from, Json to) { return Json{{field, Json{{"from", std::move(from)}, {"to", std::move(to)}}}}; }

class ZelmoRowDetailTest : public test::ScreenFixture {
protected:
    ZelmoRowDetailTest() {
        // The agent id is null while the agent's name is present, and the secondary number exists
        // only in its E.164 form. Both are cases the display has to cope with.
        stored = Json{{"id", "r1"},
                      {"day_id", "d1"},
                      {"first_name", "Maria"},
                      {"last_name", "Santos"},
                      {"primary_number", "(212) 555-0101"},
                      {"primary_number_e164", "+12125550101"},
                      {"secondary_number_e164", "+12125550102"},
                      {"tour_date", "2026-03-05T23:30:00+00:00"},
                      {"tour_time", "09:30:00"},
                      {"agent_id", nullptr},
                      {"agent", Json{{"full_name", "Ann Agent"}}},
                      {"note_a", "Call after five"},
                      {"row_color", "green"},
                      {"updated_at", "2026-12-14T09:00:00+00:00"}};
        // Three kinds of blank are covered: the text "null" in h1, and a JSON null and an empty
        // string in h2. The test expects "(blank)" for each. h2 also has no author.
        history = Json::array({Json{{"id", "h1"}, {"changes", change("status", "Booked", "null")},
                                    {"created_at", "2026-12-14T09:00:00+00:00"},
                                    {"changed_by", Json{{"full_name", "Ann Agent"}}}},
                               Json{{"id", "h2"}, {"changes", Json{{"note_a", Json{{"from", nullptr}, {"to", "Hi"}}},
                                                     {"gift_card", Json{{"from", ""}, {"to", "Yes"}}}}},
                                    {"created_at", "2026-12-13T09:00:00+00:00"},
                                    {"changed_by", nullptr}}});
        transport->handler = [this](const supabase::HttpRequest& request) {
            const QString path = request.url.path();
            if (path.endsWith(QStringLiteral("/zelmo_row_history"))) {
                return historyFails ? supabase::test::jsonReply(500, Json{{"message", "history is offline"}})
                                    : supabase::test::jsonReply(200, history);
            }
            // Checked before the plain read of the same path further down, which would otherwise
            // answer the PATCH as well.
            if (path.endsWith(QStringLiteral("/zelmo_clients")) && request.method == "PATCH") {
                if (writeFails) {
                    return supabase::test::jsonReply(500, Json{{"message", "write refused"}});
                }
                // An update that matches no row still answers 200, with an empty list. That is how
                // the dialog can tell that the row was changed by someone else.
                if (rowChanged) {
                    return supabase::test::jsonReply(200, Json::array());
                }
                // Merges top-level keys, so a written extra_data replaces the old object as a
                // whole.
                stored.update(bodyOf(request));
                stored["updated_at"] = "2026-12-14T10:00:00+00:00";
                // The reply holds the id alone; the changed values have to come from a later read.
                return supabase::test::jsonReply(200, Json::array({Json{{"id", "r1"}}}));
            }
            if (path.endsWith(QStringLiteral("/zelmo_clients"))) {
                return supabase::test::jsonReply(200, Json::array({stored}));
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        columns = {column("first_name", "First name", "text"), column("primary_number", "Primary", "phone"),
                   column("agent_id", "Agent", "agent"),       column("tour_date", "Tour date", "date"),
                   column("tour_time", "Time", "time"),        column("status", "Status", "text"),
                   column("note_a", "Notes", "text"),          column("gift_card", "Gift card", "text", false)};
        startContainer({
            state::overrideWith(zelmoColumnsProvider,
                                [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoColumn>> { co_return std::vector<ZelmoColumn>(columns); }),
            state::overrideWith(zelmoRowsProvider, [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoRow>> {
                ++rowLoads;
                // Parses `stored` anew on each load, so the grid and the dialog draw on the same
                // data.
                co_return std::vector<ZelmoRow>{ZelmoRow::fromMap(stored)};
            }),
        });
        startRouter({QStringLiteral("/"), QStringLiteral("/zelmo-clients")}, QStringLiteral("/zelmo-clients"));
        signIn(AppRole::admin);
        container->notifier(selectedDayProvider).set(QStringLiteral("d1"));
        // The callback does nothing. The subscription keeps the provider in use while no grid is
        // open, so a reload shows up in `rowLoads`.
        rowsWatch = container->listen(zelmoRowsProvider, [](const state::AsyncValue<std::vector<ZelmoRow>>&) {});
    }

    // The detail of the stored row (or of `map`) over a window `width` wide.
    ZelmoRowDetail* openDetail(int width = 1280, std::optional<Json> map = std::nullopt) {
        // The window is sized first because the dialog takes its width from it.
        window->resize(width, 800);
        auto* detail = new ZelmoRowDetail(*container, *router, ZelmoRow::fromMap(map.value_or(stored)), window.get());
        // The dialog deletes itself after close(), so a test must not use the pointer beyond that
        // call.
        detail->setAttribute(Qt::WA_DeleteOnClose);
        detail->open();
        // The history loads on its own after opening. Entries mean it has arrived; a message means
        // it was empty or failed.
        EXPECT_TRUE(waitFor([detail] { return !detail->history()->entries().empty() || !detail->history()->message().isEmpty(); }));
        return detail;
    }

    // Types `text` into the cell editor the detail opened and saves it.
    ZelmoCellEditor* answerEditor(ZelmoRowDetail* detail, const QString& text) {
        ZelmoCellEditor* editor = nullptr;
        EXPECT_TRUE(waitFor([&] { return (editor = detail->findChild<ZelmoCellEditor*>()) && editor->isVisible(); }));
        // A timeout above is recorded but does not stop the function, so the editor may still be
        // null here.
        if (editor) {
            editor->textBox()->setPlainText(text);
            editor->saveButton()->click();
        }
        return editor;
    }

    // Whether the detail's content needs scrolling.
    static bool scrolls(ZelmoRowDetail* detail) {
        const QScrollArea* area = detail->findChild<QScrollArea*>();
        // The content's height depends on its width, so it is asked for the height at the
        // viewport's present width and that is compared with the height available.
        return area->widget()->heightForWidth(area->viewport()->width()) > area->viewport()->height();
    }

    // The index skips the phone column: 0 is the first name, 1 the agent, 2 the tour date, 3 the
    // time, 4 the status, 5 the notes and 6 the gift card.
    static QString fieldValue(ZelmoRowDetail* detail, int index) { return detail->fieldGrid()->fields()[index]->value(); }

    Json stored;
    Json history;
    std::vector<ZelmoColumn> columns;
    // The handler reads these flags at each request, so a test can change the backend's behaviour
    // while a dialog is open. When both write flags are set, writeFails wins.
    bool historyFails = false;
    bool writeFails = false;
    bool rowChanged = false;
    int rowLoads = 0;
    state::ProviderSubscription rowsWatch;
};

}  // namespace

TEST_F(ZelmoRowDetailTest, ShowsTheRowItsNumbersAndEveryOtherField) {
    ZelmoRowDetail* detail = openDetail();
    EXPECT_EQ(detail->titleLabel()->text(), QStringLiteral("Maria Santos"));
    // The row names no last editor, hence "someone". The text after that is not compared.
    EXPECT_TRUE(detail->lastEditLabel()->text().startsWith(QStringLiteral("Last edited by someone ")));
    EXPECT_EQ(detail->colorPicker()->text(), QStringLiteral("Confirmed"));
    EXPECT_EQ(detail->colorPicker()->toolTip(), QStringLiteral("Row colour: Confirmed"));
    EXPECT_EQ(detail->phoneChips().size(), 2);

    // Phone columns have no field; an agent column shows the agent's name though its value is blank.
    const QList<ZelmoRowField*>& fields = detail->fieldGrid()->fields();
    // Eight columns are defined, and leaving out the phone column makes seven fields.
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[1]->label(), QStringLiteral("Agent"));
    EXPECT_EQ(fields[1]->value(), QStringLiteral("Ann Agent"));
    EXPECT_TRUE(fields[1]->isBlank());
    EXPECT_EQ(fieldValue(detail, 2), QStringLiteral("3/5/2026"));
    EXPECT_EQ(fieldValue(detail, 3), QStringLiteral("09:30"));
    EXPECT_EQ(fieldValue(detail, 4), QStringLiteral("--"));
    EXPECT_EQ(fields[0]->width(), ZelmoRowFieldGrid::kFieldWidth);
    EXPECT_EQ(detail->findChild<QScrollArea*>()->width(), ZelmoRowDetail::kContentWidth);

    // History: labels from the definitions, raw keys otherwise, "(blank)" for null, "System" for no author.
    const std::vector<QStringList>& entries = detail->history()->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value(0), QStringLiteral("Status: Booked -> (blank)"));
    EXPECT_TRUE(entries[0].value(1).startsWith(QStringLiteral("Ann Agent  -  ")));
    // The last line of the entry holds the author and is compared separately, by its start.
    EXPECT_EQ(entries[1].mid(0, 2), (QStringList{"Notes: (blank) -> Hi", "Gift card: (blank) -> Yes"}));
    EXPECT_TRUE(entries[1].value(2).startsWith(QStringLiteral("System  -  ")));
    // The dialog grows to what it holds once the history is in, without scrolling.
    EXPECT_TRUE(waitFor([detail] { return !scrolls(detail); }));
    detail->close();
}

TEST_F(ZelmoRowDetailTest, NarrowWindowsUnnamedRowsAndEmptyOrFailedHistory) {
    // The row has no name and no updated_at, which leads to the substitute title and to no
    // last-edit label at all.
    Json bare{{"id", "r2"}, {"day_id", "d1"}, {"primary_number", "(212) 555-0101"}, {"secondary_number_e164", "+12125550102"}};
    history = Json::array();
    ZelmoRowDetail* detail = openDetail(700, bare);
    EXPECT_EQ(detail->titleLabel()->text(), QStringLiteral("Unnamed row"));
    EXPECT_EQ(detail->lastEditLabel(), nullptr);
    // The primary number lacks its E.164 form here, and no chip appears, not even for the
    // secondary number that has one.
    EXPECT_TRUE(detail->phoneChips().isEmpty());
    EXPECT_EQ(detail->colorPicker()->text(), QStringLiteral("None"));
    // Whole-number arithmetic: 92 percent of 700 is 644, less 48 leaves 596.
    EXPECT_EQ(detail->findChild<QScrollArea*>()->width(), 700 * 92 / 100 - 48);
    // In a narrow window the fields grow beyond their usual fixed width.
    EXPECT_GT(detail->fieldGrid()->fields()[0]->width(), ZelmoRowFieldGrid::kFieldWidth);
    EXPECT_EQ(detail->history()->message(), QStringLiteral("No edits recorded yet."));
    detail->close();

    // A failed history stays inside its card.
    historyFails = true;
    detail = openDetail(1280, Json{{"id", "r3"}, {"day_id", "d1"}});
    // Checks that some failure text is shown without fixing its wording. The seven fields below
    // prove that the rest of the dialog still works.
    EXPECT_FALSE(detail->history()->message().isEmpty());
    EXPECT_TRUE(detail->history()->entries().empty());
    EXPECT_EQ(detail->fieldGrid()->fields().size(), 7);
    detail->close();
}

TEST_F(ZelmoRowDetailTest, AnEditWritesTheCellThenReloadsTheRowTheGridAndTheHistory) {
    ZelmoRowDetail* detail = openDetail();
    // Counts from the start of the test, so opening the dialog accounts for the first read and the
    // edit for the second.
    const auto historyReads = [this] { return sent(QStringLiteral("/zelmo_row_history"), "GET").size(); };
    ASSERT_EQ(historyReads(), 1u);
    const int loadsBefore = rowLoads;

    detail->fieldGrid()->fields()[5]->click();  // Notes
    answerEditor(detail, QStringLiteral("Prefers mornings"));
    // Once the new value shows, the history must have been read again too, as the next checks do
    // not wait. The grid's reload may come later and gets its own wait.
    ASSERT_TRUE(waitFor([&] { return fieldValue(detail, 5) == QStringLiteral("Prefers mornings"); }));
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/zelmo_clients"), "PATCH").back()).value("note_a", ""), "Prefers mornings");
    EXPECT_EQ(historyReads(), 2u);
    EXPECT_TRUE(waitFor([&] { return rowLoads > loadsBefore; }));

    // An extra-data column writes the whole object back.
    detail->fieldGrid()->fields()[6]->click();
    answerEditor(detail, QStringLiteral("Spa day"));
    ASSERT_TRUE(waitFor([&] { return fieldValue(detail, 6) == QStringLiteral("Spa day"); }));
    // The row had no extra data before, so the object written holds just this key.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/zelmo_clients"), "PATCH").back())["extra_data"], (Json{{"gift_card", "Spa day"}}));
    detail->close();
}

TEST_F(ZelmoRowDetailTest, ColourChoiceAndFailedWrites) {
    ZelmoRowDetail* detail = openDetail();
    detail->colorPicker()->click();
    QMenu* menu = detail->colorPicker()->openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is addressed by position: entry 4 is Cancelled, which is stored as "red". Adding or
    // moving a colour shifts these numbers.
    ASSERT_EQ(menu->actions().size(), 8);
    menu->actions()[4]->trigger();  // Cancelled
    ASSERT_TRUE(waitFor([&] { return detail->colorPicker()->text() == QStringLiteral("Cancelled"); }));
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/zelmo_clients"), "PATCH").back()).value("row_color", ""), "red");

    // A refused write shows its failure as a toast and reloads nothing.
    writeFails = true;
    // Taken before the refused write, so an equal count afterwards shows that the row was not read
    // again.
    const std::size_t reads = sent(QStringLiteral("/zelmo_clients"), "GET").size();
    detail->_setColor(QStringLiteral("blue"));
    ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(sent(QStringLiteral("/zelmo_clients"), "GET").size(), reads);
    // The picker still shows the stored colour, so a refused choice leaves no trace in the dialog.
    EXPECT_EQ(detail->colorPicker()->text(), QStringLiteral("Cancelled"));

    // A row changed by someone else is shown as stored now, as its message says.
    writeFails = false;
    rowChanged = true;
    // The note changes behind the dialog's back. Seeing it appear proves the dialog read the row
    // again, while the colour stays Cancelled because the update was not applied.
    stored["note_a"] = "Changed elsewhere";
    detail->_setColor(QStringLiteral("blue"));
    ASSERT_TRUE(waitFor([&] { return fieldValue(detail, 5) == QStringLiteral("Changed elsewhere"); }));
    EXPECT_EQ(detail->colorPicker()->text(), QStringLiteral("Cancelled"));
    detail->close();
}

TEST_F(ZelmoRowDetailTest, TheGridsOpenButtonShowsTheRow) {
    auto* grid = open<ZelmoGrid>(1280, 520);
    ASSERT_TRUE(waitFor([grid] { return grid->showsSheet(); }));
    const QRect cell = grid->view()->visualRect(grid->model()->index(0, 0));
    // The open button is painted in the lead cell, so the click is aimed at the delegate's
    // rectangle for it.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, ZelmoGridDelegate::openRect(cell).center());
    ZelmoRowDetail* detail = nullptr;
    // The dialog is looked up under the window, where the grid's open action places it.
    ASSERT_TRUE(waitFor([&] { return (detail = window->findChild<ZelmoRowDetail*>()) && detail->isVisible(); }));
    EXPECT_EQ(detail->row().id, QStringLiteral("r1"));
    detail->closeButton()->click();
    // The closed dialog leaves the window a little later, hence the wait.
    EXPECT_TRUE(waitFor([&] { return window->findChild<ZelmoRowDetail*>() == nullptr; }));
}

TEST_F(ZelmoRowDetailTest, Shots) {
    const QString folder = QStringLiteral(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/client-sheet");
    ZelmoRowDetail* detail = openDetail();
    // The dialog grows once its history is in; a picture taken earlier could show it cut off with
    // a scroll bar.
    ASSERT_TRUE(waitFor([detail] { return !scrolls(detail); }));
    test::saveUiShot(detail, folder, QStringLiteral("row-detail"));
    detail->close();
}
