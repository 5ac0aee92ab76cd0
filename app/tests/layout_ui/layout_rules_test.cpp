/*
 * Checks the shared layout helpers one at a time on small widgets built for the purpose: room
 * added to a scroll range, a pop-up moved inside bounds, a label shrunk or cut, a dialog held
 * inside its window, a drop-down at the screen's bottom and the wheel passed on to the page. The
 * first four tests need no fixture; the later ones use the fixture's window, whose constructor
 * installs the wheel and window-fitting helpers before a test builds its controls. Where a result
 * depends on layout or painting, the event loop is run or the widget is painted first.
 */
#include "../widgets/widget_fixture.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/dropdown_combo.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/popup_placement.h"
#include "shared/widgets/scroll_clearance.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/wheel_to_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace zelmo::test {
namespace {

// Takes three kinds of area through the same steps: measure the natural range, ask for 120 pixels
// of room, let the content grow, take the room away. The two tables share one model, so the third
// case starts with the 20 rows the second one added; `natural` is measured inside the loop and so
// includes them.
TEST(ScrollClearance, AnAreaScrollsItsEndClearOfTheCornerAndKeepsThatRoomWhenItsContentChanges) {
    auto* content = new QWidget;
    content->setMinimumHeight(1000);
    QScrollArea page;
    // With a resizable widget, raising the content's minimum height from 1000 to 1400 is enough to
    // make the content taller and the range longer.
    page.setWidgetResizable(true);
    page.setWidget(content);
    QStandardItemModel rows(50, 3);
    QTableView table;
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setModel(&rows);
    QTableView byRow;
    byRow.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    byRow.setModel(&rows);
    const struct {
        const char* name;
        QAbstractScrollArea* area;
        std::function<void()> grow;
        // What one unit of the vertical scroll bar is worth in pixels: 1 when scrolling by pixel,
        // a row's height when scrolling by row.
        int step;
    } cases[] = {
        {"a page", &page, [content] { content->setMinimumHeight(1400); }, 1},
        {"a table", &table, [&rows] { rows.insertRows(0, 20); }, 1},
        {"a table scrolling by row", &byRow, [&rows] { rows.insertRows(0, 20); },
         byRow.verticalHeader()->defaultSectionSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.area->resize(400, 300);
        c.area->show();
        QCoreApplication::processEvents();
        QScrollBar* bar = c.area->verticalScrollBar();
        const int natural = bar->maximum();
        // Rounds up to whole steps, so the room is never less than asked for. With a step of 1 it
        // is 120; with rows 50 pixels high it would be (120 + 49) / 50 = 3 rows.
        const int extra = (120 + c.step - 1) / c.step;
        ScrollClearance::set(c.area, 120);
        EXPECT_EQ(bar->maximum(), natural + extra);
        c.grow();
        QCoreApplication::processEvents();
        // Growth alone does not prove that the room survived: the page grows by 400, so with the
        // room lost `grown` would still come out 280 above `natural`. The check after the room is
        // set back to 0 settles it, because the maximum falls to exactly `grown` only if the extra
        // steps were still in it.
        const int grown = bar->maximum() - extra;
        EXPECT_GT(grown, natural) << "the room comes on top of the content's own range";
        ScrollClearance::set(c.area, 0);
        EXPECT_EQ(bar->maximum(), grown);
        c.area->hide();
    }
}

TEST(ScrollClearance, AnAreaReachesAsFarAsWhatItHoldsNotItsRoomyWidget) {
    // A message centred in an area taller than it, as an empty state lies in a card.
    auto* content = new QWidget;
    // The stretches above and below take the spare height, so the label keeps its own height in
    // the middle while the content widget fills the area. That gap between the widget's end and
    // the label's end is what the test turns on.
    auto* centring = new QVBoxLayout(content);
    centring->addStretch(1);
    centring->addWidget(new QLabel(QStringLiteral("No call in progress")));
    centring->addStretch(1);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(content);
    area.resize(400, 300);
    area.show();
    QCoreApplication::processEvents();
    const QLabel* message = content->findChild<QLabel*>();
    // bottom() is the last row of pixels inside the rectangle, so adding 1 gives the first row
    // below the message. The two checks sit on either side of that boundary, at `end - 1` and at
    // `end`.
    const int end = message->geometry().bottom() + 1;
    ASSERT_LT(end, 300);
    EXPECT_TRUE(ScrollClearance::reaches(&area, end - 1)) << "a corner over the message";
    EXPECT_FALSE(ScrollClearance::reaches(&area, end)) << "a corner below the message covers nothing";
    area.hide();
}

TEST(PopupPlacement, APopupMovesTheLeastThatBringsItInside) {
    // These bounds end before x = 900 and y = 700. A pop-up at y = 650 and 100 high would end at
    // 750, 50 too low, so it moves up to 600; one at x = 850 moves left to 800 in the same way. A
    // height of 900 cannot fit into 600, and then the top edge counts and the bottom is left
    // outside.
    const QRect bounds(100, 100, 800, 600);
    const struct {
        const char* name;
        QRect popup;
        QPoint at;
    } cases[] = {
        {"inside stays", QRect(200, 200, 100, 100), QPoint(200, 200)},
        {"past the bottom moves up", QRect(200, 650, 100, 100), QPoint(200, 600)},
        {"past the right edge moves left", QRect(850, 200, 100, 100), QPoint(800, 200)},
        {"past the top-left corner moves in", QRect(50, 20, 100, 100), QPoint(100, 100)},
        {"taller than the bounds keeps its top inside", QRect(200, 300, 100, 900), QPoint(200, 100)},
    };
    for (const auto& c : cases) {
        const QRect placed = PopupPlacement::inside(bounds, c.popup);
        EXPECT_EQ(placed.topLeft(), c.at) << c.name;
        EXPECT_EQ(placed.size(), c.popup.size()) << c.name;
    }
}

TEST(ElidedLabel, ALongFigureIsDrawnSmallerBeforeItIsCutAndACutTextShowsWholeInItsToolTip) {
    const QString number = QStringLiteral("(212) 555-0100");
    const struct {
        const char* name;
        qreal widthOfText;  // the label's width as a part of the text's width at full size
        // The smallest share of the full font size the label may shrink to; 1 rules shrinking out.
        // At 0.8 of the text's width a limit of 0.6 leaves enough play to draw the number whole,
        // while at 0.4 it is too wide even at its smallest and is cut.
        qreal smallest;
        QString ownTip;
        bool elided;
        QString tip;
    } cases[] = {
        {"a text that fits is whole, without a tip", 1.1, 1, {}, false, {}},
        {"a text too wide is cut and shows in the tip", 0.8, 1, {}, true, number},
        {"a figure allowed to shrink is drawn whole", 0.8, 0.6, {}, false, {}},
        {"a figure too wide even when small is cut", 0.4, 0.6, {}, true, number},
        {"the owner's own tip stays", 0.4, 1, QStringLiteral("Your line"), true, QStringLiteral("Your line")},
    };
    for (const auto& c : cases) {
        ElidedLabel label(number);
        label.shrinkToFit(c.smallest);
        label.setToolTip(c.ownTip);
        label.resize(int(QFontMetricsF(label.font()).horizontalAdvance(number) * c.widthOfText), 30);
        // Paints the label without showing it, so that the state read below is that of a label
        // already drawn at its new size.
        label.grab();
        EXPECT_EQ(label.isElided(), c.elided) << c.name;
        EXPECT_EQ(label.toolTip(), c.tip) << c.name;
    }
}

class LayoutRulesTest : public WidgetFixture {
protected:
    // GoogleTest builds a new fixture for each test, so both installs are repeated within one
    // process and have to bear that.
    LayoutRulesTest() {
        WheelToPage::install();
        FitToWindow::install();
    }
};

TEST_F(LayoutRulesTest, ATallDialogFitsTheWindowAndScrollsItsContentWhileItsButtonsStayInView) {
    window->move(0, 0);
    resizeWindow(760, 500);
    auto* dialog = new FormScaffoldDialog(QStringLiteral("Add User"), QStringLiteral("Save"), window.get());
    // The dialog deletes itself once closed, so neither it nor its children may be touched after
    // the close() and settle() at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < 30; ++i) {
        dialog->body()->addWidget(new QLabel(QStringLiteral("Field %1").arg(i)));
        dialog->body()->addWidget(new QComboBox);
    }
    dialog->open();
    settle();
    // The dialog is a window of its own with its geometry in global coordinates, so the window's
    // rectangle is mapped to global before the two are compared.
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_TRUE(frame.marginsRemoved(QMargins(FitToWindow::kMargin, FitToWindow::kMargin, FitToWindow::kMargin,
                                              FitToWindow::kMargin))
                    .contains(dialog->geometry()));
    auto* area = dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    // Save and Cancel are below the scrolling fields, whole and unscrolled.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // Leaves out buttons without a text and those belonging to another top-level window below
        // the dialog, such as a drop-down's list.
        if (button->isVisibleTo(dialog) && !button->text().isEmpty() && button->window() == dialog) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_FALSE(area->isAncestorOf(button));
            EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())));
            EXPECT_GE(button->mapTo(dialog, QPoint(0, 0)).y(), area->geometry().bottom());
        }
    }
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    dialog->close();
    settle();
}

TEST_F(LayoutRulesTest, AConfirmationCarryingAHugeNameKeepsItsButtonsAndTitleInTheWindow) {
    window->move(0, 0);
    resizeWindow(1024, 700);
    // 1,000 words of four letters and 999 spaces make 4,999 characters. This text can wrap at its
    // spaces, while the unbroken run of the other case offers no place to do so; the two strain
    // the width in different ways.
    const QString spaced = QStringList(1000, QStringLiteral("Name")).join(u' ');
    const struct {
        const char* kind;
        QString name;
    } cases[] = {{"one word of 5,000 characters", QString(5000, u'N')}, {"5,000 characters of words", spaced}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* dialog = new ConfirmDialog(c.name + QStringLiteral("?"),
                                         c.name + QStringLiteral(" will lose access immediately. This action cannot be undone."),
                                         QStringLiteral("Delete"), window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        settle();
        const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(frame.contains(dialog->geometry()));
        for (QPushButton* button : {dialog->dismissButton(), dialog->actionButton()}) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())));
        }
        // The title and the message are cut, and shown whole in their tool tips.
        QStringList tips;
        for (ElidedLabel* label : dialog->findChildren<ElidedLabel*>()) {
            EXPECT_LE(label->width(), dialog->width());
            // Painted before its tip is read, as in the label test above. The tips are gathered
            // first and searched afterwards, so the order in which the labels are found does not
            // matter.
            label->grab();
            tips << label->toolTip();
        }
        EXPECT_TRUE(tips.contains(c.name + QStringLiteral("?")));
        EXPECT_TRUE(tips.contains(c.name + QStringLiteral(" will lose access immediately. This action cannot be undone.")));
        dialog->close();
        settle();
    }
}

// Laptops run the program maximised: a drop-down near the window's bottom is near the screen's too.
TEST_F(LayoutRulesTest, ADropDownAtTheBottomOfTheScreenOpensWithEveryItemWhole) {
    // The style sheet belongs to the whole application, so the one in force is kept here and put
    // back at the end for the tests that follow.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::light().styleSheet());
    auto* layout = new QVBoxLayout(window.get());
    layout->addStretch(1);
    auto* combo = new DropdownCombo;
    combo->addItems({QStringLiteral("Simultaneous"), QStringLiteral("Sequential"), QStringLiteral("Round robin"),
                     QStringLiteral("Longest idle"), QStringLiteral("Random")});
    combo->setCurrentIndex(1);
    layout->addWidget(combo);
    const QRect screen = window->screen()->geometry();
    resizeWindow(600, 400);
    // bottom() is the last row on the screen, hence the + 1. On a screen 1080 high that starts at
    // 0, a window 400 high with its frame goes to 1079 + 1 - 400 = 680 and ends exactly at the
    // screen's edge, which leaves no room below the drop-down.
    window->move(screen.left(), screen.bottom() + 1 - window->frameGeometry().height());
    settle();
    combo->showPopup();
    settle();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    for (int row = 0; row < combo->count(); ++row) {
        // The rectangle is in the viewport's coordinates, so a row that is partly scrolled out or
        // squeezed off sticks out of the viewport's own rectangle and fails.
        const QRect item = list->visualRect(combo->model()->index(row, 0));
        EXPECT_TRUE(list->viewport()->rect().contains(item)) << combo->itemText(row).toStdString() << " is cut";
    }
    EXPECT_TRUE(screen.contains(list->window()->geometry()));
    combo->hidePopup();
    settle();
    qApp->setStyleSheet(sheet);
}

TEST_F(LayoutRulesTest, TheWheelOverAnUnfocusedValueControlScrollsThePageAndLeavesTheValue) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Pending"), QStringLiteral("Registered"), QStringLiteral("Rejected")});
    auto* spin = new QSpinBox;
    // 5 here and 50 on the slider lie away from the ends of their ranges, and the combo has
    // entries after its first. A wheel step that did reach a control would therefore change its
    // value and be noticed.
    spin->setValue(5);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(50);
    auto* date = new QDateEdit(QDate(2026, 3, 5));
    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider, date}) {
        column->addWidget(control);
        // The gap follows the last control too, so the page can still scroll down while the date
        // field is in view; without it the last scroll check could find the page at its end.
        column->addSpacing(400);
    }
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setWidget(content);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(page);
    resizeWindow(600, 400);

    const struct {
        QWidget* control;
        std::function<QString()> value;
    } cases[] = {
        {combo, [combo] { return combo->currentText(); }},
        {spin, [spin] { return spin->text(); }},
        {slider, [slider] { return QString::number(slider->value()); }},
        {date, [date] { return date->text(); }},
    };
    for (const auto& c : cases) {
        // Qt::WheelFocus is Qt::StrongFocus plus one bit: 0xf and 0xb leave 0x4. Only that bit is
        // tested, so focus by click or Tab stays allowed.
        EXPECT_FALSE(c.control->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus) << "the wheel focuses it";
        page->ensureWidgetVisible(c.control);
        settle();
        const QString before = c.value();
        const int scrolled = page->verticalScrollBar()->value();
        const QPointF at(5, 5);
        // An angle delta of -120 is one notch towards the user, which scrolls a page down. The
        // event is sent straight to the control and is handled before sendEvent() returns.
        QWheelEvent wheel(at, c.control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(c.control, &wheel);
        EXPECT_EQ(c.value(), before) << c.control->metaObject()->className();
        EXPECT_GT(page->verticalScrollBar()->value(), scrolled) << c.control->metaObject()->className();
    }
}

}  // namespace
}  // namespace zelmo::test
