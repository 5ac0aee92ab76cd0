/*
 * Checks how the grid model turns a new list of rows into small, precise Qt model signals, and how
 * cell values become display text. The model tests load a first list, attach signal spies, apply a
 * second list, and then compare signal counts, row order and persistent indexes. The spies count
 * from the moment they are attached, so the first load has to come before them. The display tests
 * need no model and call the formatting functions directly on rows and columns built from JSON.
 */
#include "features/client_sheet/presentation/zelmo_grid_display.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// The day and the default sort order are fixed, so two calls with the same arguments give rows
// with equal data. The check that an unchanged list raises no signal rests on this.
ZelmoRow row(const char* id, const char* firstName, int sortOrder = 0) {
    return ZelmoRow::fromMap(Json{{"id", id}, {"day_id", "d1"}, {"first_name", firstName}, {"sort_order", sortOrder}});
}

ZelmoColumn column(const char* key, const char* type) {
    return ZelmoColumn::fromMap(Json{{"id", key}, {"column_key", key}, {"label", key}, {"data_type", type}, {"is_system", true}});
}

std::vector<QString> ids(const ZelmoGridModel& model) {
    std::vector<QString> result;
    for (const ZelmoRow& r : model.rows()) {
        result.push_back(r.id);
    }
    return result;
}

// Create this after the first setRows, or the signals of the initial load are counted too.
struct Spies {
    explicit Spies(ZelmoGridModel& model)
        : reset(&model, &QAbstractItemModel::modelReset),
          changed(&model, &QAbstractItemModel::dataChanged),
          inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          layout(&model, &QAbstractItemModel::layoutChanged) {}
    QSignalSpy reset, changed, inserted, removed, layout;
};

}  // namespace

TEST(ZelmoGridModelTest, OneChangedRowIsOneDataChangedAndNoReset) {
    ZelmoGridModel model;
    model.setColumns({column("first_name", "text")});
    model.setRows({row("a", "Ann"), row("b", "Bob"), row("c", "Cy")});
    // Column 0 is the lead column, so first_name sits at column 1. A model reset would invalidate
    // this persistent index and its row would read -1 instead of 2.
    const QPersistentModelIndex kept = model.index(2, 1);
    Spies spies(model);

    model.setRows({row("a", "Ann"), row("b", "Bobby"), row("c", "Cy")});

    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.layout.count(), 0);
    ASSERT_EQ(spies.changed.count(), 1);
    // Arguments 0 and 1 are the two corners of the changed range. Both lie in row 1, so the
    // neighbouring rows are left out of the repaint.
    EXPECT_EQ(spies.changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(spies.changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(model.text(1, 1), QStringLiteral("Bobby"));
    EXPECT_EQ(kept.row(), 2);

    // The same list again changes nothing at all.
    model.setRows({row("a", "Ann"), row("b", "Bobby"), row("c", "Cy")});
    EXPECT_EQ(spies.changed.count(), 1);
}

TEST(ZelmoGridModelTest, InsertsRemovalsAndMovesKeepRowsByIdWithoutReset) {
    ZelmoGridModel model;
    model.setColumns({column("first_name", "text")});
    model.setRows({row("a", "Ann"), row("b", "Bob"), row("c", "Cy"), row("d", "Di")});
    // Persistent indexes stand in for a view's current cell: they must follow their row by id, c
    // from 2 to 1 and d from 3 to 0.
    const QPersistentModelIndex onC = model.index(2, 0);
    const QPersistentModelIndex onD = model.index(3, 0);
    Spies spies(model);

    // b goes, e arrives between c and a, and d moves to the front; a repeated id keeps its first row.
    model.setRows({row("d", "Di"), row("c", "Cy"), row("e", "Eve"), row("a", "Ann"), row("c", "dup")});

    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(ids(model), (std::vector<QString>{"d", "c", "e", "a"}));
    // The removal is b and the insertion is e. Moving d and dropping the second c raise neither
    // signal, and no surviving row has new data.
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.inserted.count(), 1);
    EXPECT_EQ(spies.changed.count(), 0);
    EXPECT_EQ(onC.row(), 1);
    EXPECT_EQ(onD.row(), 0);
    EXPECT_EQ(model.rowOf(QStringLiteral("e")), 2);
    // Had the repeated id overwritten its first row, this cell would read "dup".
    EXPECT_EQ(model.text(1, 1), QStringLiteral("Cy"));

    // Emptying the list goes without a reset as well.
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(spies.reset.count(), 0);
}

TEST(ZelmoGridModelTest, SelectionRepaintsOnlyRowsWhoseTickChanged) {
    ZelmoGridModel model;
    model.setRows({row("a", "Ann"), row("b", "Bob"), row("c", "Cy")});
    model.setSelection({QStringLiteral("a"), QStringLiteral("b")});
    // Attached after the first selection, so it sees just the step from {a, b} to {b, c, gone}: a
    // loses its tick, c gains one, and b stays as it was.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // An id of a row not on this day stays in the selection without touching any row.
    model.setSelection({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("gone")});

    EXPECT_FALSE(model.isSelected(0));
    EXPECT_TRUE(model.isSelected(1));
    EXPECT_TRUE(model.isSelected(2));
    ASSERT_EQ(changed.count(), 2);
    QList<int> rows{changed[0][0].toModelIndex().row(), changed[1][0].toModelIndex().row()};
    // Sorted because the two signals may come in either order.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{0, 2}));
    EXPECT_EQ(model.selection().size(), 3);
}

TEST(ZelmoGridDisplayTest, ShowsEachTypeOfValue) {
    ZelmoRow withAgent = row("a", "Ann");
    withAgent.agentName = QStringLiteral("Dana Demo");
    // Whitespace alone counts as blank, yet " Ann " keeps its spaces. A timestamp of 23:30 UTC
    // still shows its own calendar day, seconds are cut from a time, and text that is no date
    // passes through unchanged.
    const struct {
        const char* type;
        Json value;
        const char* shown;
    } cases[] = {
        {"text", nullptr, "--"},
        {"text", "   ", "--"},
        {"text", " Ann ", " Ann "},
        {"number", 42, "42"},
        {"number", 2.5, "2.5"},
        {"dropdown", "Yes", "Yes"},
        {"agent", "any-id", "Dana Demo"},
        {"agent", " ", "--"},
        {"date", "2026-03-05", "3/5/2026"},
        {"date", "2026-03-05T23:30:00+00:00", "3/5/2026"},
        {"date", "next week", "next week"},
        {"time", "09:30:00", "09:30"},
        {"time", "9:30", "9:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZelmoGridDisplay::_display(c.value, column("k", c.type), withAgent), QString::fromUtf8(c.shown))
            << c.type << " " << c.value.dump();
    }
    const ZelmoRow noAgent = row("b", "Bob");
    // An agent cell with an id but no agent name shows the placeholder, not the raw id.
    EXPECT_EQ(ZelmoGridDisplay::_display("id", column("k", "agent"), noAgent), QStringLiteral("--"));
}

TEST(ZelmoGridDisplayTest, PhoneCellsShowTheirOwnE164FormFirst) {
    // The two primary forms end in different digits, which tells the test which of them was shown.
    // The secondary number starts without an E.164 form and falls back to its raw text.
    ZelmoRow r = ZelmoRow::fromMap(Json{{"id", "a"},
                                        {"day_id", "d"},
                                        {"primary_number", "(212) 555-0101"},
                                        {"secondary_number", "555-12"},
                                        {"primary_number_e164", "+12125550199"}});
    EXPECT_EQ(ZelmoGridDisplay::phoneNumber(r, column("primary_number", "phone")), QStringLiteral("+12125550199"));
    EXPECT_EQ(ZelmoGridDisplay::phoneNumber(r, column("secondary_number", "phone")), QStringLiteral("555-12"));
    r.secondaryE164 = QStringLiteral("+13105550100");
    EXPECT_EQ(ZelmoGridDisplay::phoneNumber(r, column("secondary_number", "phone")), QStringLiteral("+13105550100"));
    // A missing number gives an empty string here, not the "--" of ordinary cells.
    EXPECT_EQ(ZelmoGridDisplay::phoneNumber(row("c", "Cy"), column("primary_number", "phone")), QString());
}
