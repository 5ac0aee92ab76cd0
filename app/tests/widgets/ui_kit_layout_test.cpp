/*
 * Checks the sizes and positions that the shared page widgets and dialogs take at given widths,
 * heights and clock times. The page tests put a widget in the fixture's window, resize, let the
 * posted layout events run through settle(), and read the geometry back. Their cases sit in small
 * tables with values on both sides of a limit, and the failure message names the width. The dialog
 * tests open real dialogs over the window and compare the viewport of the scroll area with the
 * height its content needs.
 */
#include "widget_fixture.h"

#include "core/theme/style_role.h"
#include "shared/widgets/call_blocked_dialog.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

using namespace zelmo;

namespace {

class UiKitLayoutTest : public test::WidgetFixture {
protected:
    // Puts `widget` as the only content of the window.
    template <class W>
    W* place(W* widget) {
        // The layout is installed on the window itself and a QWidget takes only one, so place()
        // can run once per test. Adding the widget also hands it to the window, which then deletes
        // it.
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        settle();
        return widget;
    }
};

TEST_F(UiKitLayoutTest, PageHeaderMovesItsActionsBelowTheTitleUnder900) {
    auto* add = new QPushButton(QStringLiteral("New booking"));
    auto* header = place(new PageHeader(QStringLiteral("Bookings"), QStringLiteral("Appointments booked for clients"),
                                        {add, new QPushButton(QStringLiteral("Export"))}));
    // findChild() gives the first label it meets, which is taken to be the title. The moves are
    // judged on its parent, the block around the title, not on the label alone.
    auto* title = header->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);

    const struct {
        int width;
        bool actionsBeside;
    } cases[] = {{599, false}, {600, false}, {899, false}, {900, true}, {1400, true}};
    // The pair that matters is 899 and 900: at 899 the actions start below the title block, at 900
    // they share its top edge. One header is resized through the whole table, so it must rearrange
    // itself while it is shown.
    for (const auto& c : cases) {
        resizeWindow(c.width);
        const QRect titleBox = title->parentWidget()->geometry();
        const QRect actions = add->parentWidget()->geometry();
        if (c.actionsBeside) {
            EXPECT_EQ(actions.top(), titleBox.top()) << c.width;
            // QRect::right() is left plus width minus one, so a box flush with the right edge of a
            // header 900 wide reports 899.
            EXPECT_EQ(actions.right(), header->width() - 1) << "actions sit at the right at " << c.width;
        } else {
            EXPECT_GT(actions.top(), titleBox.bottom()) << c.width;
            EXPECT_EQ(actions.left(), 0) << c.width;
        }
    }
}

TEST_F(UiKitLayoutTest, PageBodyPaddingFollowsTheWindowWidthAndTheColumnStopsAt1680) {
    auto* first = new QLabel(QStringLiteral("First"));
    auto* body = place(new PageBody({first, new QLabel(QStringLiteral("Second"))}, true));
    const struct {
        int width;
        QMargins padding;
    } cases[] = {
        {599, {16, 16, 16, 24}}, {600, {16, 16, 16, 24}}, {899, {16, 16, 16, 24}}, {900, {28, 24, 28, 36}},
    };
    // The sides go from 16 to 28 between 899 and 900. A column 900 wide then leaves its children
    // 900 - 28 - 28 = 844 pixels.
    for (const auto& c : cases) {
        resizeWindow(c.width);
        EXPECT_EQ(body->column()->layout()->contentsMargins(), c.padding) << c.width;
        EXPECT_EQ(first->x(), c.padding.left()) << c.width;
        EXPECT_EQ(first->width(), body->column()->width() - c.padding.left() - c.padding.right())
            << "children take the full content width at " << c.width;
    }

    resizeWindow(2000);
    EXPECT_EQ(body->column()->width(), PageBody::kMaxWidth);
    const int left = body->column()->mapTo(body, QPoint(0, 0)).x();
    // With a column of 1680 in a body of 2000 the left edge belongs at 160. Halving an odd
    // remainder can shift it by a pixel, hence the tolerance.
    EXPECT_NEAR(left, (body->width() - PageBody::kMaxWidth) / 2, 1) << "the column is centred";
}

TEST_F(UiKitLayoutTest, StatCardRowSharesTheWidthOnlyWhenEveryCardGets150Pixels) {
    QList<StatCard*> cards;
    for (int i = 0; i < 4; ++i) {
        cards << new StatCard(QStringLiteral("Calls"), QString::number(i), MaterialIcons::icon(u"phone"),
                              QColor(0xFF1D4ED8));
    }
    // The row sits in a host that has no layout, so the row->resize() calls below hold. Placed
    // directly, the row would get its width from the window's layout.
    auto* host = new QWidget;
    auto* row = new StatCardRow(cards, host);
    place(host);
    // Four cards of 150 and three gaps of 12 make 600 + 36 = 636.
    ASSERT_EQ(row->neededWidth(), 636);

    const struct {
        int width;
        bool scrolling;
        int cardWidth;
    } cases[] = {{636, false, 150}, {635, true, 150}, {800, false, 191}};
    // 636 is the exact fit. At 635, one pixel short, the cards keep their 150 and the row scrolls
    // instead of squeezing them. At 800 the cards share what the gaps leave: (800 - 36) / 4 = 191.
    for (const auto& c : cases) {
        row->resize(c.width, row->height());
        settle();
        EXPECT_EQ(row->isScrolling(), c.scrolling) << c.width;
        for (StatCard* card : cards) {
            EXPECT_EQ(card->width(), c.cardWidth) << c.width;
        }
        // right() is the last pixel inside the card, so one more is taken off: a card from 0 to
        // 149 and the next at 162 give 162 - 149 - 1 = 12.
        EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, 12) << "gap at " << c.width;
        auto* bar = row->findChild<QScrollArea*>()->horizontalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, c.scrolling) << c.width;
    }

    StatCardRow empty(QList<StatCard*>{});
    EXPECT_EQ(empty.sizeHint().height(), 0);
}

TEST_F(UiKitLayoutTest, TableSkeletonShowsOnlyTheRowsThatFitButAlwaysOne) {
    const struct {
        std::optional<int> height;  // none: as tall as it asks to be
        int shown;
    } cases[] = {{120, 4}, {20, 1}, {std::nullopt, 8}};
    // Eight rows of five columns make 40 placeholders, and that count stays the same at each
    // height: rows that do not fit are not counted by shownRows(), but their widgets still exist.
    // Without a height the table gets its own size hint, which has room for all eight.
    for (const auto& c : cases) {
        TableSkeleton table(8, 5);
        table.resize(400, c.height.value_or(table.sizeHint().height()));
        table.show();
        EXPECT_EQ(table.shownRows(), c.shown);
        EXPECT_EQ(table.findChildren<Skeleton*>().size(), 40);
    }
}

TEST_F(UiKitLayoutTest, SkeletonPulsesOnTheClockBetweenItsTwoEnds) {
    // The bar is on the stack and also a child of the window. It is destroyed first, at the end of
    // the test, and leaves the window's child list then, so it is not deleted twice.
    Skeleton bar(11, std::nullopt, 6, window.get(), &clock);
    clock.setNow(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_DOUBLE_EQ(bar.pulse(), 0.0);
    clock.setNow(QDateTime::fromMSecsSinceEpoch(550, Qt::UTC));
    EXPECT_DOUBLE_EQ(bar.pulse(), 0.5);
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1100, Qt::UTC));
    EXPECT_DOUBLE_EQ(bar.pulse(), 1.0);
    // The pulse climbs from 0 to 1 in 1100 ms and then comes back the same way: 1650 is 550 ms
    // into the return, so it reads 0.5 again.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1650, Qt::UTC));
    EXPECT_DOUBLE_EQ(bar.pulse(), 0.5);

    bar.show();
    // The fixture gives the same clock to its toast host, so this exact count relies on the test
    // raising no toast.
    EXPECT_EQ(clock.pendingTimers(), 1);
    bar.hide();
    EXPECT_EQ(clock.pendingTimers(), 0) << "a hidden placeholder stops animating";
}

TEST_F(UiKitLayoutTest, OptionalPartsAppearOnlyWhenComplete) {
    EmptyState labelOnly(MaterialIcons::icon(u"inbox"), QStringLiteral("No leads"), QStringLiteral("Import some."),
                         QStringLiteral("Import"));
    EXPECT_EQ(labelOnly.findChild<QPushButton*>(), nullptr) << "a label without a callback gives no button";

    int retries = 0;
    // Nothing else owns the widget that error() returns here, so the unique_ptr deletes it. The
    // callback refers to `retries`, which is declared first and so outlives the widget.
    std::unique_ptr<EmptyState> failed(EmptyState::error(QStringLiteral("Cannot reach the server."), [&] { ++retries; }));
    auto* retry = failed->findChild<QPushButton*>();
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("Try again"));
    retry->click();
    EXPECT_EQ(retries, 1);

    SectionCard bare(new QLabel(QStringLiteral("content")), QMargins(16, 16, 16, 16));
    EXPECT_EQ(bare.header(), nullptr);
    // Counts direct children only. A widget's children include its layout, which is no QWidget:
    // the cast gives null for it and the role is not asked.
    const auto dividers = [](const QWidget& card) {
        return std::count_if(card.children().begin(), card.children().end(),
                             [](QObject* child) {
                                 const auto* widget = qobject_cast<QWidget*>(child);
                                 return widget && StyleRoles::has(widget, StyleRole::Divider);
                             });
    };
    EXPECT_EQ(dividers(bare), 0) << "no divider without a header";
    SectionCard titled(new QLabel(QStringLiteral("content")), QMargins(16, 16, 16, 16), QStringLiteral("Recent calls"));
    EXPECT_NE(titled.header(), nullptr);
    EXPECT_EQ(dividers(titled), 1);
}

// A dialog is as tall as its content needs at the width it is shown at: text that wraps is measured
// there, not at the narrower width it asks for alone, so no blank band shows under a short message and
// nothing scrolls while the window has room.
TEST_F(UiKitLayoutTest, DialogsAreAsTallAsTheirContentAtTheWidthTheyAreShownAt) {
    FitToWindow::install();
    const QString note = QStringLiteral("The number stays assigned to this user until it is released. Calls to it ring "
                                        "their softphone, and texts to it land in their inbox.");
    // Each case holds a factory instead of a dialog, because a dialog is used up by one pass and
    // each window size needs a new one.
    const struct {
        const char* name;
        std::function<QDialog*(QWidget*)> make;
    } cases[] = {
        {"a short confirmation",
         [](QWidget* parent) {
             return new ConfirmDialog(QStringLiteral("Sign out?"), QStringLiteral("You will stop receiving calls."),
                                      QStringLiteral("Sign out"), parent);
         }},
        {"a confirmation that wraps",
         [note](QWidget* parent) { return new ConfirmDialog(QStringLiteral("Release number?"), note, QStringLiteral("Release"), parent); }},
        {"a wrapped reason",
         [](QWidget* parent) {
             return new CallBlockedDialog(QStringLiteral("The softphone is not connected yet. Reconnect it, then place the call again."),
                                          QStringLiteral("Disconnected"), QStringLiteral("Reconnect"), parent);
         }},
        {"a form with a wrapped note",
         [note](QWidget* parent) {
             auto* form = new FormScaffoldDialog(QStringLiteral("Assign number"), QStringLiteral("Assign"), parent);
             auto* text = new PlainLabel(note);
             text->setWordWrap(true);
             form->body()->addWidget(text);
             return form;
         }},
    };
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
        resizeWindow(size.width(), size.height());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            QDialog* dialog = c.make(window.get());
            // After close() the dialog deletes itself, so neither the pointer nor anything found
            // inside it may be used past that call.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
            settle();
            auto* area = dialog->findChild<QScrollArea*>();
            ASSERT_NE(area, nullptr);
            const QWidget* content = area->widget();
            // A widget that has no height for a given width may answer -1 to heightForWidth(), so
            // its size hint is used instead.
            const int needed = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                            : content->sizeHint().height();
            // The two checks hold the height from both sides: a scroll range of 0 means the
            // viewport is not too short, and the difference of at most 2 pixels means it is not
            // too tall.
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "it scrolls while the window has room";
            EXPECT_LE(area->viewport()->height() - needed, 2) << "a blank band of " << area->viewport()->height() - needed;
            dialog->close();
            settle();
        }
    }
}

// What a dialog shows may grow after it opened (a player's controls once the recording loaded, a list
// that arrived): the dialog grows with it while the window has room, and past that its buttons stay
// in view below the scrolling content.
TEST_F(UiKitLayoutTest, ADialogWhoseContentGrowsAfterItOpenedFitsItAgain) {
    FitToWindow::install();
    resizeWindow(1024, 700);
    for (const int grownBy : {240, 1200}) {
        SCOPED_TRACE(grownBy);
        auto* form = new FormScaffoldDialog(QStringLiteral("Recording"), QStringLiteral("Close"), window.get());
        form->setAttribute(Qt::WA_DeleteOnClose);
        auto* later = new QWidget;
        later->setFixedHeight(grownBy);
        // A hidden widget takes no room in a layout, so `before` is the height with the loading
        // line alone. Hiding it explicitly also keeps it hidden when the dialog opens.
        later->hide();
        form->body()->addWidget(new PlainLabel(QStringLiteral("Loading the recording")));
        form->body()->addWidget(later);
        form->open();
        settle();
        const int before = form->height();
        later->show();
        settle();
        auto* area = form->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        const int room = FitToWindow::boundsFor(form).height() - 2 * FitToWindow::kMargin;
        // A dialog that has reached `room` cannot grow further and may scroll. One below it has no
        // reason to, so only then must the scroll range be 0.
        if (form->height() < room) {
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "it scrolls while the window has room";
        }
        EXPECT_GT(form->height(), before) << "it grew with its content";
        const QWidget* close = form->cancelButton();
        // The button's own geometry is relative to its parent, so its corner is mapped into the
        // form's coordinates before the comparison.
        EXPECT_TRUE(form->rect().contains(QRect(close->mapTo(form, QPoint(0, 0)), close->size()))) << "its button shows";
        form->close();
        settle();
    }
}

}  // namespace
