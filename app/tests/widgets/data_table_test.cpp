/*
 * Drives a DataTable through its interface, its viewport and its footer, and checks what reaches
 * the user: row order, selection, scroll position, painted rows, tool tips, state pages and
 * paging. Rows built by row() and manyRows() go in through setRows(), and results come back as
 * keys, signals, rectangles or page states. Keys tie a row to itself across refreshes, so the
 * tests compare keys rather than positions. The fixture's table lives in a 900 by 600 window and
 * takes the fixture's clock, which lets animations be stepped by hand. Steps that aim at geometry
 * or count paints call settle() first.
 */
#include "widget_fixture.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_footer.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/skeleton.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <QTest>

using namespace zelmo;

namespace {

// The tests address these columns by position, so their order matters: 0 and 2 sort on a click, 1
// does not. Name is the one column without a fixed width, which leaves it to take up spare room.
QList<DataColumn> columns() {
    return {
        DataColumn(QStringLiteral("Name"), CellKind::twoLine).sortOnClick(),
        DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(170),
        DataColumn(QStringLiteral("Tries")).fixedWidth(70).align(Qt::AlignRight).sortOnClick(),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(120),
    };
}

// The number feeds the key, the batch line and the phone: 1 gives "k1", "Batch 1" (1 % 3) and
// "+12025550001", padded to four digits. Tests spell these results out, so changing a pattern here
// breaks them. Tries carry a numeric sort key beside their text, so that 12 sorts after 5.
DataRow row(int n, const QString& name, int tries, bool blocked = false) {
    return {QStringLiteral("k%1").arg(n),
            {DataCell(name).withSecondary(QStringLiteral("Batch %1").arg(n % 3)),
             DataCell(QStringLiteral("+1202555%1").arg(n, 4, 10, QChar(u'0'))).markBlocked(blocked),
             DataCell(QString::number(tries)).sortBy(tries),
             DataCell(QStringLiteral("New")).withColor(AppColors::info())}};
}

// Two calls with the same count give equal rows, so a test can take a second list, edit a few rows
// and know that nothing else differs. Until a sort or an edit of the list moves them, row n has
// key "kn".
QList<DataRow> manyRows(int count) {
    QList<DataRow> rows;
    for (int n = 0; n < count; ++n) {
        rows.append(row(n, QStringLiteral("Person %1").arg(n), n % 7));
    }
    return rows;
}

// Reads through the model's own row numbers, so the result is the order shown after sorting, not
// the order handed to setRows().
QStringList keysInOrder(const DataTableModel& model) {
    QStringList keys;
    for (int r = 0; r < model.rowCount(); ++r) {
        keys << model.row(r).key;
    }
    return keys;
}

// Remembers which rows it painted.
class PaintedRows : public DataTableDelegate {
public:
    using DataTableDelegate::DataTableDelegate;

    // Notes the row and then paints as usual, so the view behaves as it does with the plain
    // delegate.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painted.insert(index.row());
        DataTableDelegate::paint(painter, option, index);
    }

    // Mutable because paint() is const. As a set it counts a row once however many of its cells
    // are painted; a test clears it just before the step it measures.
    mutable QSet<int> painted;
};

// Puts one table into the base fixture's window. The base is constructed first, so window and
// clock already exist when the table's initializer uses them.
class DataTableTest : public test::WidgetFixture {
protected:
    DataTableTest() : table(new DataTable(columns(), window.get(), &clock)) {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(table);
        resizeWindow(900, 600);
    }

    // The middle of `column`'s cell in `row`, in viewport coordinates.
    QPoint cellCentre(int r, int c) const { return table->view()->visualRect(table->model()->index(r, c)).center(); }

    // Owned by the window through Qt's parent link, so tests must not delete it.
    DataTable* table;
};

TEST_F(DataTableTest, SortsByHeadingClicksAndKeepsTheOrderForNewRows) {
    // carol and bob both have 5 tries, which gives the sort by column 2 a tie to keep in order.
    table->setRows({row(1, QStringLiteral("carol"), 5), row(2, QStringLiteral("Alice"), 12), row(3, QStringLiteral("bob"), 5),
                    row(4, QStringLiteral("dave"), 0)});
    const DataTableModel& model = *table->model();
    QHeaderView* heading = table->view()->horizontalHeader();

    // Emits the header's own signal in place of a mouse press, so this checks what the table does
    // with a click, not whether the heading can be pressed.
    heading->sectionClicked(0);
    EXPECT_EQ(keysInOrder(model), (QStringList{"k2", "k3", "k1", "k4"})) << "names sort without regard to case";
    // A second click on the same heading turns the order round: dave, carol, bob, Alice.
    heading->sectionClicked(0);
    EXPECT_EQ(keysInOrder(model), (QStringList{"k4", "k1", "k3", "k2"}));
    // Numbers sort by their key, not their text ("12" < "5"); equal ones keep the order they came in.
    heading->sectionClicked(2);
    // The keys 0, 5, 5, 12 give k4, k1, k3, k2, with k1 ahead of k3 because it came first. As
    // text, "12" would have put k2 second.
    EXPECT_EQ(keysInOrder(model), (QStringList{"k4", "k1", "k3", "k2"}));
    heading->sectionClicked(1);
    EXPECT_EQ(model.sortColumn(), 2) << "the phone column is not sortable";
    // The order mark sits away from the cells' text: before a right-aligned title, after the others.
    const auto title = [&model](int column) { return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); };
    // The model hands out titles in capitals and adds the up arrow to the column that sorts
    // upwards.
    EXPECT_EQ(title(2), QStringLiteral("\u2191 TRIES"));
    EXPECT_EQ(title(0), QStringLiteral("NAME"));
    // Names were last sorted downwards. Coming back from another column starts upwards again,
    // hence the up arrow.
    heading->sectionClicked(0);
    EXPECT_EQ(title(0), QStringLiteral("NAME \u2191"));
    heading->sectionClicked(2);

    // A new list is shown in the order in force.
    table->setRows({row(5, QStringLiteral("erin"), 3), row(2, QStringLiteral("Alice"), 12), row(4, QStringLiteral("dave"), 0)});
    // Tries of 0, 3 and 12 give k4, k5, k2, although the rows arrived as k5, k2, k4.
    EXPECT_EQ(keysInOrder(model), (QStringList{"k4", "k5", "k2"}));
}

// A heading looks clickable only where a click sorts: a table with no sortable column has headings
// that do not press, and the hand shows over sortable headings alone.
TEST_F(DataTableTest, OnlySortableHeadingsLookClickable) {
    // On the stack although it has a parent: it is destroyed at the end of the test, before the
    // window, and so takes itself off the window's list of children.
    DataTable plain({DataColumn(QStringLiteral("When")), DataColumn(QStringLiteral("Who"))}, window.get(), &clock);
    EXPECT_FALSE(plain.view()->horizontalHeader()->sectionsClickable());

    table->setRows(manyRows(3));
    settle();
    QHeaderView* heading = table->view()->horizontalHeader();
    EXPECT_TRUE(heading->sectionsClickable());
    // Aims at the middle of the heading in viewport coordinates. sendEvent() delivers the move
    // before it returns, so the cursor can be read at once.
    const auto cursorOver = [&](int column) {
        const QPoint at(heading->sectionViewportPosition(column) + heading->sectionSize(column) / 2, heading->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, heading->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(heading->viewport(), &move);
        return heading->viewport()->cursor().shape();
    };
    EXPECT_EQ(cursorOver(0), Qt::PointingHandCursor);  // Name sorts
    EXPECT_EQ(cursorOver(1), Qt::ArrowCursor);         // Phone does not
    EXPECT_EQ(cursorOver(2), Qt::PointingHandCursor);  // Tries sorts
}

TEST_F(DataTableTest, ACutTextShowsWholeInItsToolTipAndOneThatFitsHasNone) {
    // 5000 wide letters cannot fit a cell of a 900 pixel window, whatever the font.
    const QString huge = QString(5000, u'L');
    table->setRows({row(1, huge, 1), row(2, QStringLiteral("Ann"), 2)});
    settle();
    // Sends the event that hovering would cause, then reads the tip from QToolTip, which the whole
    // application shares. Hiding it afterwards keeps one call's tip from being taken for the next
    // one's.
    const auto tipAt = [this](int r) {
        const QPoint at = cellCentre(r, 0);
        QHelpEvent help(QEvent::ToolTip, at, table->view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->view()->viewport(), &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    };
    // The row that must have no tip is asked first, while none has been shown yet.
    EXPECT_EQ(tipAt(1), QString());
    const QString tip = tipAt(0);
    EXPECT_TRUE(tip.contains(huge));
    EXPECT_TRUE(tip.contains(QStringLiteral("Batch 1")));
}

TEST_F(DataTableTest, RefreshAppliesChangesByKeyAndKeepsSelectionAndScroll) {
    table->setSelection(DataTable::Selection::multi);
    table->setRows(manyRows(200));
    table->selectKeys({QStringLiteral("k40"), QStringLiteral("k41"), QStringLiteral("k150")});
    settle();
    QScrollBar* scroll = table->view()->verticalScrollBar();
    // The bar counts in pixels, so this brings row 30 to the top edge. The assertion below makes
    // sure the bar really got there and was not stopped at its maximum.
    scroll->setValue(30 * DataTableDelegate::kRowHeight);
    settle();
    ASSERT_EQ(scroll->value(), 30 * DataTableDelegate::kRowHeight);

    const DataTableModel& model = *table->model();
    // The spies start after the first setRows(), so they count the refresh alone.
    QSignalSpy changed(&model, &DataTableModel::dataChanged);
    QSignalSpy reset(&model, &DataTableModel::modelReset);
    QSignalSpy removed(&model, &DataTableModel::rowsRemoved);
    QSignalSpy inserted(&model, &DataTableModel::rowsInserted);
    QList<DataRow> next = manyRows(200);
    // Holds neighbours (3, 4, 5), single rows, two selected rows (41 and 150) and the last row, on
    // both sides of the removal and the insertion.
    const QList<int> edited{3, 4, 5, 41, 77, 78, 120, 150, 151, 199};
    for (int n : edited) {
        // The edits come before the removal, while the index n still belongs to key "kn".
        next[n].cells[2] = DataCell(QStringLiteral("99")).sortBy(99);
    }
    next.removeAt(10);  // k10 goes
    // With k10 gone, k61 stands at 60 and the newcomer pushes it back to 61. Rows 11 to 60 of the
    // old list thus end one place higher, and later ones stay where they were.
    next.insert(60, row(500, QStringLiteral("Newcomer"), 1));
    table->setRows(next);

    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    // Argument 0 of the signal is the parent index, and argument 1 is the first row.
    EXPECT_EQ(removed[0][1].toInt(), 10);
    ASSERT_EQ(inserted.count(), 1);
    // 60 is counted with k10 already gone; reported before the removal, the same insertion would
    // be at 61.
    EXPECT_EQ(inserted[0][1].toInt(), 60);
    QStringList changedKeys;
    for (const QList<QVariant>& signal : changed) {
        // One signal may cover a run of rows such as 3 to 5, so each range is unrolled. Keys are
        // looked up in the finished model, which works only if changes are reported with final row
        // numbers: k41 ends at row 40.
        for (int r = signal[0].toModelIndex().row(); r <= signal[1].toModelIndex().row(); ++r) {
            changedKeys << model.row(r).key;
        }
    }
    QStringList editedKeys;
    for (int n : edited) {
        editedKeys << QStringLiteral("k%1").arg(n);
    }
    EXPECT_EQ(changedKeys, editedKeys) << "only the edited rows are reported changed";
    // No heading was clicked, so the model must show exactly the order of the new list.
    EXPECT_EQ(keysInOrder(model), [&] {
        QStringList keys;
        for (const DataRow& r : next) {
            keys << r.key;
        }
        return keys;
    }());
    EXPECT_EQ(table->selectedKeys(), (QStringList{"k40", "k41", "k150"}));
    settle();
    // The pixel position is what stays. As k10 went from above, the top row is now k31 instead of
    // k30.
    EXPECT_EQ(scroll->value(), 30 * DataTableDelegate::kRowHeight);
}

// Rows that come after the loading bars answer a new query: they start at the top, wherever the
// previous rows were scrolled. A page can also say so itself.
TEST_F(DataTableTest, RowsOfANewQueryStartAtTheTop) {
    QScrollBar* scroll = table->view()->verticalScrollBar();
    // Fills the table, scrolls far down and says whether the bar moved. Without that check a table
    // that never scrolled would pass the tests for zero below.
    const auto scrolledDown = [&] {
        table->setRows(manyRows(200));
        settle();
        scroll->setValue(150 * DataTableDelegate::kRowHeight);
        settle();
        return scroll->value() > 0;
    };
    ASSERT_TRUE(scrolledDown());
    table->showLoading();
    // 190 rows still overflow the view, so a bar at zero means the table went to the top, not that
    // there was nothing to scroll.
    table->setRows(manyRows(190));
    settle();
    EXPECT_EQ(scroll->value(), 0);

    ASSERT_TRUE(scrolledDown());
    table->setRows(manyRows(190));
    // Without loading bars in between, setRows() is a refresh that keeps the scroll position, so
    // the page has to ask for the top.
    table->showFirstRows();
    settle();
    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(DataTableTest, RepaintsOnlyRowsThatComeIntoSightOrChange) {
    auto* rows = new PaintedRows(*table->model(), table);
    table->setDelegate(rows);
    table->setRows(manyRows(200));
    settle();
    // Forgets the first full painting, so that the set holds what scrolling alone causes.
    rows->painted.clear();
    table->view()->verticalScrollBar()->setValue(DataTableDelegate::kRowHeight);
    settle();
    const int lastShown = table->view()->rowAt(table->view()->viewport()->height() - 1);
    EXPECT_TRUE(rows->painted.contains(lastShown));
    // Moving by one row height uncovers a strip of that height, which touches two rows when the
    // view's height is not a whole number of rows.
    EXPECT_LE(rows->painted.size(), 2) << "the rows shown before are moved, not painted again";

    rows->painted.clear();
    QList<DataRow> next = manyRows(200);
    // Row 1 is now at the top, so these three are in sight. They are not neighbours: repainting
    // the span from 2 to 6 would add 3 and 5 and fail.
    for (int n : {2, 4, 6}) {
        next[n].cells[2] = DataCell(QStringLiteral("99")).sortBy(99);
    }
    table->setRows(next);
    settle();
    EXPECT_EQ(rows->painted, (QSet<int>{2, 4, 6}));
}

TEST_F(DataTableTest, ReorderedRowsKeepTheirSelection) {
    table->setSelection(DataTable::Selection::single);
    table->setRows(manyRows(5));
    table->selectKeys({QStringLiteral("k3")});
    QSignalSpy selection(table, &DataTable::selectionChanged);
    QList<DataRow> reversed = manyRows(5);
    std::reverse(reversed.begin(), reversed.end());
    table->setRows(reversed);
    EXPECT_EQ(keysInOrder(*table->model()), (QStringList{"k4", "k3", "k2", "k1", "k0"}));
    EXPECT_EQ(table->selectedKeys(), QStringList{"k3"});
    // k3 moved from row 3 to row 1, and the view's own selection has to follow. value(0) yields an
    // invalid index with row -1 if nothing is selected, so that case fails instead of crashing.
    EXPECT_EQ(table->view()->selectionModel()->selectedRows().value(0).row(), 1);
}

TEST_F(DataTableTest, ClicksSelectActivateAndCall) {
    table->setSelection(DataTable::Selection::single);
    // Only Ben's number is marked blocked.
    table->setRows({row(1, QStringLiteral("Ann"), 1), row(2, QStringLiteral("Ben"), 2, true), row(3, QStringLiteral("Cy"), 3)});
    settle();
    QSignalSpy calls(table, &DataTable::callRequested);
    QSignalSpy numbers(table, &DataTable::numberClicked);
    QSignalSpy activated(table, &DataTable::rowActivated);
    auto* delegate = static_cast<DataTableDelegate*>(table->view()->itemDelegate());
    QWidget* viewport = table->view()->viewport();
    // Asks the delegate where the button is, so the clicks follow the layout if it changes.
    const auto button = [&](int r) {
        const QModelIndex index = table->model()->index(r, 1);
        return delegate->callButtonRect(table->view()->visualRect(index), index).center();
    };

    QTest::mouseClick(viewport, Qt::LeftButton, {}, button(0));
    ASSERT_EQ(calls.count(), 1);
    EXPECT_EQ(calls[0][0].toString(), QStringLiteral("k1"));
    EXPECT_EQ(calls[0][1].toString(), QStringLiteral("+12025550001"));
    EXPECT_TRUE(table->selectedKeys().isEmpty()) << "the call action does not select the row";

    QTest::mouseClick(viewport, Qt::LeftButton, {}, button(1));
    EXPECT_EQ(calls.count(), 1) << "a do-not-call number offers no call";

    // The phone column is 170 wide, so 50 left of the centre is about 35 pixels from its left
    // edge, on the number and off the call button. That k3 is the first entry also shows that the
    // clicks before reported no number.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(2, 1) - QPoint(50, 0));
    ASSERT_EQ(numbers.count(), 1);
    EXPECT_EQ(numbers[0][0].toString(), QStringLiteral("k3"));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_EQ(table->selectedKeys(), QStringList{"k3"});
    // Return acts on the row the click made current. A count of one also shows that the selecting
    // click did not activate the row.
    QTest::keyClick(table->view(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toString(), QStringLiteral("k3"));
}

// Icon buttons in a cell report the row and the button; a disabled button and a plain mark do not,
// and a phone column without its call action hands the whole cell to the number's menu.
TEST(DataTableActionsTest, IconButtonsAndMenuOnlyNumbers) {
    QWidget window;
    // Phone is column 0 here and the actions are column 1, unlike in the fixture's table.
    auto* table = new DataTable({DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(170).withoutCallAction(),
                                 DataColumn(QStringLiteral("Actions"), CellKind::actions).fixedWidth(120)},
                                &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    window.resize(400, 300);
    window.show();
    const QIcon icon = MaterialIcons::icon(u"info");
    table->setSelection(DataTable::Selection::single);
    // The three actions differ in what should stop a click: nothing for "open", the false flag for
    // "off", and the empty id for the mark.
    table->setRows({{QStringLiteral("k1"),
                     {DataCell(QStringLiteral("+12025550001")),
                      DataCell().withActions({CellAction{QStringLiteral("open"), icon, QStringLiteral("Open")},
                                              CellAction{QStringLiteral("off"), icon, QStringLiteral("Off"), false},
                                              CellAction{QString(), icon, QStringLiteral("Just a mark")}})}}});
    QApplication::processEvents();
    QSignalSpy actions(table, &DataTable::actionTriggered);
    QSignalSpy calls(table, &DataTable::callRequested);
    QSignalSpy numbers(table, &DataTable::numberClicked);
    auto* delegate = static_cast<DataTableDelegate*>(table->view()->itemDelegate());
    QWidget* viewport = table->view()->viewport();
    const QModelIndex cell = table->model()->index(0, 1);
    // Clicks all three in turn, so the single signal expected below must come from "open".
    for (int n = 0; n < 3; ++n) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, delegate->actionRect(table->view()->visualRect(cell), cell, n).center());
    }
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions[0][0].toString(), QStringLiteral("k1"));
    EXPECT_EQ(actions[0][1].toString(), QStringLiteral("open"));
    EXPECT_TRUE(table->selectedKeys().isEmpty()) << "a button does not select the row";

    const QModelIndex phone = table->model()->index(0, 0);
    // Clicks the place callButtonRect() gives, as the fixture's test does to request a call; here
    // the same kind of click has to arrive as a number click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, delegate->callButtonRect(table->view()->visualRect(phone), phone).center());
    EXPECT_EQ(calls.count(), 0);
    EXPECT_EQ(numbers.count(), 1);
}

TEST_F(DataTableTest, StatesTakeTheRowsPlace) {
    EXPECT_EQ(table->page(), DataTable::Page::rows);
    table->showLoading();
    EXPECT_EQ(table->page(), DataTable::Page::loading);
    // An empty list still ends the loading, and leads to the empty page rather than to a table
    // without rows.
    table->setRows({});
    EXPECT_EQ(table->page(), DataTable::Page::empty);
    int retries = 0;
    // The callback holds a reference to the local counter, so it must not run after this test
    // returns.
    table->showError(QStringLiteral("Cannot reach the server."), [&] { ++retries; });
    EXPECT_EQ(table->page(), DataTable::Page::error);
    QPushButton* retry = nullptr;
    // Looks the button up by its text among all the buttons inside the table, since the footer has
    // buttons too.
    for (QPushButton* button : table->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Try again")) {
            retry = button;
        }
    }
    ASSERT_NE(retry, nullptr);
    retry->click();
    EXPECT_EQ(retries, 1);
    table->setRows(manyRows(3));
    EXPECT_EQ(table->page(), DataTable::Page::rows);
}

TEST_F(DataTableTest, FooterPagesAndLoadsMore) {
    DataTableFooter* footer = table->footer();
    QSignalSpy pages(footer, &DataTableFooter::pageRequested);
    QSignalSpy more(footer, &DataTableFooter::loadMoreRequested);

    // The page counts from zero, followed by page size, rows on this page and total. Page 1 starts
    // at 1 * 50 + 1 = 51 and ends at 50 + 50 = 100.
    footer->showPages(1, 50, 50, 120);
    EXPECT_EQ(footer->summary(), QStringLiteral("51\u2013100 of 120"));
    footer->nextButton()->click();
    // Asks for page 0, not 1: clicking next only sent a request, and the footer stays on page 1
    // until showPages() is called again.
    footer->previousButton()->click();
    EXPECT_EQ(pages.count(), 2);
    EXPECT_EQ(pages[0][0].toInt(), 2);
    EXPECT_EQ(pages[1][0].toInt(), 0);
    footer->showPages(2, 50, 20, 120);
    EXPECT_FALSE(footer->nextButton()->isEnabled()) << "the last page";
    // With no total, a page counts as the last one only if it is not full; here 50 of 50 rows
    // came.
    footer->showPages(0, 50, 50, std::nullopt);
    EXPECT_TRUE(footer->nextButton()->isEnabled()) << "a full page may have more after it";
    EXPECT_FALSE(footer->previousButton()->isEnabled());

    footer->showLoadMore(50, true, 1234);
    EXPECT_EQ(footer->summary(), QStringLiteral("Showing 50 of 1,234"));
    // isVisibleTo() asks whether the button would show if the footer did, so the answer does not
    // depend on the window being shown.
    EXPECT_FALSE(footer->nextButton()->isVisibleTo(footer));
    ASSERT_TRUE(footer->loadMoreButton()->isVisibleTo(footer));
    footer->loadMoreButton()->click();
    EXPECT_EQ(more.count(), 1);
    footer->setBusy(true);
    EXPECT_TRUE(footer->loadMoreButton()->isBusy());
    footer->loadMoreButton()->click();
    EXPECT_EQ(more.count(), 1) << "no second request while one runs";
    footer->setBusy(false);
    footer->showLoadMore(100, false, 100);
    EXPECT_FALSE(footer->loadMoreButton()->isVisibleTo(footer));
}

TEST_F(DataTableTest, LoadingBarsAndTheLoadMoreSpinnerMoveOnTheUiClock) {
    // Later counts are compared with this one, so timers already pending on the clock do not
    // matter.
    const int idle = clock.pendingTimers();
    table->showLoading();
    const QList<Skeleton*> bars = table->findChildren<Skeleton*>();
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_GT(clock.pendingTimers(), idle);
    const qreal before = bars.first()->pulse();
    // No real time passes. The pulse swings between 0 and 1, so half a swing mirrors it: a bar at
    // 0.25 would now be at 0.75.
    clock.advance(std::chrono::milliseconds(Skeleton::kSweepMs));
    EXPECT_NEAR(bars.first()->pulse(), 1 - before, 1e-9) << "half a pulse later";
    table->setRows(manyRows(60));
    // A bar that kept its timer after the rows replaced it would go on ticking unseen.
    EXPECT_EQ(clock.pendingTimers(), idle) << "hidden bars stop";

    DataTableFooter* footer = table->footer();
    footer->showLoadMore(50, true, std::nullopt);
    footer->setBusy(true);
    EXPECT_GT(clock.pendingTimers(), idle) << "the spinner turns on the same clock";
    footer->setBusy(false);
    EXPECT_EQ(clock.pendingTimers(), idle);
}

TEST_F(DataTableTest, NarrowTablesScrollSideways) {
    table->setMinimumTableWidth(1400);
    table->setRows(manyRows(3));
    settle();
    QHeaderView* heading = table->view()->horizontalHeader();
    // A fixed width holds even when the table grows. The other columns fix 170 + 70 + 120 = 360,
    // which leaves about 1040 of the 1400 to Name.
    EXPECT_EQ(heading->sectionSize(1), 170);
    EXPECT_GE(heading->length(), 1400);
    EXPECT_GT(table->view()->horizontalScrollBar()->maximum(), 0);
    // Zero lifts the minimum, so the columns fit the 900 pixel window again and nothing is left to
    // scroll.
    table->setMinimumTableWidth(0);
    settle();
    EXPECT_EQ(table->view()->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
