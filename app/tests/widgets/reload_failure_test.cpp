/*
 * Checks what stays on display when rows have been read and a later read fails. ShownResult judges
 * a sequence of async values and says whether the page has to draw again; the first two tests
 * drive it directly, the other two watch its rules at work in a list slot and in a table. The
 * order of the values matters throughout, because an answer depends on what was drawn before and
 * under which filter. The filter is changed simply by assigning the variable that the query
 * callback captured.
 */
#include "widget_fixture.h"

#include "shared/widgets/data_table.h"
#include "shared/widgets/list_state_slot.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/shown_result.h"
#include "shared/widgets/table_states.h"

#include <QLabel>
#include <QPushButton>

#include <stdexcept>
#include <vector>

using namespace zelmo;

namespace {

using Rows = state::AsyncValue<std::vector<QString>>;

Rows rows(std::vector<QString> names) { return Rows::data(std::move(names)); }
// The error carries no rows of its own, so rows still seen after it were kept from an earlier
// value.
Rows failure() { return Rows::error(std::make_exception_ptr(std::runtime_error("offline"))); }

// Callers click the result straight away, so the line has to contain a push button; findChild()
// gives null when there is none.
QPushButton* retryOf(const ReloadFailureLine* line) { return line->findChild<QPushButton*>(); }

class ReloadFailureTest : public test::WidgetFixture {};

// A list page's filter: the rows drawn belong to the filter they were read with.
TEST(ShownResultTest, AFailedReloadKeepsTheRowsOnlyForTheSameFilter) {
    QString filter = QStringLiteral("all");
    // The lambda captures by reference, so a later assignment to filter is what the next call sees
    // as the current query.
    ShownResult<std::vector<QString>, QString> shown([&filter] { return filter; });
    // needsDrawing() is more than a question: it also records the value, and the accessors below
    // answer from the calls made so far. Pass a value once, in the order a page would receive it.
    ASSERT_TRUE(shown.needsDrawing(rows({QStringLiteral("Ana")})));

    // The same filter read again fails: the rows stay, and the failure is kept to be told.
    EXPECT_FALSE(shown.needsDrawing(rows({QStringLiteral("Ana")}).asRefreshing()));
    EXPECT_FALSE(shown.needsDrawing(failure()));
    EXPECT_TRUE(shown.hasDrawnData());
    EXPECT_NE(shown.reloadFailure(), nullptr);
    // The next good read ends it, without drawing the same rows again.
    EXPECT_FALSE(shown.needsDrawing(rows({QStringLiteral("Ana")})));
    EXPECT_EQ(shown.reloadFailure(), nullptr);

    // Another filter whose read fails: its failure is drawn, not the previous filter's rows.
    filter = QStringLiteral("callbacks");
    // The old rows still travel with the refreshing value here, but they are no reason to draw
    // under the new filter.
    EXPECT_FALSE(shown.needsDrawing(rows({QStringLiteral("Ana")}).asRefreshing()));
    EXPECT_TRUE(shown.needsDrawing(failure()));
    EXPECT_FALSE(shown.hasDrawnData());
    // This failure fills the page itself, so it is not also reported as a failed reload of rows on
    // display.
    EXPECT_EQ(shown.reloadFailure(), nullptr);
}

// Rows of another filter are told apart from a reload of the same one, so that the page shows them
// from their first row; loading and failures in between change nothing of that.
TEST(ShownResultTest, RowsOfAnotherFilterAreToldApartFromAReload) {
    QString filter = QStringLiteral("all");
    ShownResult<std::vector<QString>, QString> shown([&filter] { return filter; });
    ASSERT_TRUE(shown.needsDrawing(rows({QStringLiteral("Ana"), QStringLiteral("Bo")})));
    // The first rows have no earlier query to differ from, so they do not count as a change.
    EXPECT_FALSE(shown.drewAnotherQuery()) << "the first rows";
    ASSERT_TRUE(shown.needsDrawing(rows({QStringLiteral("Ana")})));
    EXPECT_FALSE(shown.drewAnotherQuery()) << "a reload of the same filter";

    filter = QStringLiteral("ana");
    ASSERT_TRUE(shown.needsDrawing(Rows::loading()));
    ASSERT_TRUE(shown.needsDrawing(rows({QStringLiteral("Ana"), QStringLiteral("Anabel")})));
    EXPECT_TRUE(shown.drewAnotherQuery());

    filter = QStringLiteral("bo");
    ASSERT_TRUE(shown.needsDrawing(failure()));
    ASSERT_TRUE(shown.needsDrawing(rows({QStringLiteral("Bo")})));
    // The comparison is with the filter of the last rows drawn, here "ana" against "bo"; the
    // failure in between did not take their place.
    EXPECT_TRUE(shown.drewAnotherQuery()) << "after a failure of the new filter";
}

TEST_F(ReloadFailureTest, AListKeepsItsRowsUnderAThinLineWithRetryWhenAReloadFails) {
    int retries = 0;
    // The list builder calls front(), so it needs at least one name; an empty vector has its own
    // builder below.
    ListStateSlot<QString> slot({.list = [](const std::vector<QString>& names) { return new QLabel(names.front()); },
                                 .empty = [] { return new QLabel(QStringLiteral("none")); },
                                 .retry = [&retries] { ++retries; },
                                 .shape = {},
                                 .clock = &clock});
    slot.slot()->setParent(window.get());
    // setParent() hides a widget, so the slot must be shown again afterwards.
    slot.slot()->show();
    slot.show(rows({QStringLiteral("Ana")}));
    // Kept to compare by address later: the same pointer after the failure means the list was not
    // rebuilt.
    QWidget* list = slot.content();
    EXPECT_TRUE(slot.failureLine()->isHidden());

    slot.show(rows({QStringLiteral("Ana")}).asRefreshing());
    slot.show(failure());
    EXPECT_EQ(slot.content(), list) << "the rows read before stay";
    ASSERT_FALSE(slot.failureLine()->isHidden());
    EXPECT_TRUE(slot.failureLine()->text().contains(QStringLiteral("Could not refresh")));
    retryOf(slot.failureLine())->click();
    // click() runs the connected handlers before it returns, so the count can be read at once.
    EXPECT_EQ(retries, 1);

    slot.show(rows({QStringLiteral("Ana")}));
    EXPECT_TRUE(slot.failureLine()->isHidden());
}

TEST_F(ReloadFailureTest, ATableKeepsItsRowsUnderTheLineAndDropsThemForAnotherFilter) {
    QString filter = QStringLiteral("all");
    ShownResult<std::vector<QString>, QString> shown([&filter] { return filter; });
    auto* table = new DataTable({DataColumn(QStringLiteral("Name"))}, window.get(), &clock);
    table->show();
    int retries = 0;
    // Plays the part of a page's listener. TableStates::follow() receives the value together with
    // the memory in shown; the outer callback draws the table's state, the inner one turns names
    // into rows, and the last one is the retry action.
    const auto follow = [&](const Rows& next) {
        TableStates::follow(
            *table, shown, next,
            [table](const Rows& drawn) {
                TableStates::show(
                    *table, drawn,
                    [table](const std::vector<QString>& names) {
                        QList<DataRow> list;
                        for (const QString& name : names) {
                            list.append(DataRow{name, {DataCell(name)}});
                        }
                        table->setRows(list);
                    },
                    {});
            },
            [&retries] { ++retries; });
    };
    follow(rows({QStringLiteral("Ana"), QStringLiteral("Ben")}));
    // The filter is still "all", as it was for Ana and Ben, so the table stays on its rows and the
    // line reports the failure.
    follow(failure());
    EXPECT_EQ(table->page(), DataTable::Page::rows);
    ASSERT_FALSE(table->reloadFailureLine()->isHidden());
    retryOf(table->reloadFailureLine())->click();
    EXPECT_EQ(retries, 1);

    filter = QStringLiteral("callbacks");
    follow(failure());
    EXPECT_EQ(table->page(), DataTable::Page::error) << "the previous filter's rows are not passed off as this one's";
    EXPECT_TRUE(table->reloadFailureLine()->isHidden());
}

}  // namespace
