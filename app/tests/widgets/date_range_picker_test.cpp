/*
 * Checks how a range of days is picked, in the dialog as a whole and in the RangeCalendar inside
 * it. Clicks, keys and direct calls set one end and then the other; the calendar orders them,
 * holds them within the selectable days and turns its months to suit. The dialog adds the caption,
 * the button that applies the range and pick(), which a coroutine awaits for the answer. The clock
 * is fixed at March 15, 2025, so the months and captions expected here do not depend on the day
 * the tests run.
 */
#include "ui_shot.h"
#include "widget_fixture.h"

#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/month_grid.h"
#include "shared/widgets/range_calendar.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zelmo;

namespace {

// The clock's date and the constant today must name the same day, since the tests pass both to the
// picker.
class DateRangePickerTest : public test::WidgetFixture {
protected:
    DateRangePickerTest() { clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }

    // A real click on the drawn day in whichever shown month holds it.
    static void clickDay(RangeCalendar* calendar, const QDate& day) {
        for (int index = 0; index < calendar->monthCount(); ++index) {
            MonthGrid* grid = calendar->grid(index);
            const QRect cell = grid->dayRect(day);
            // The rectangle is empty in a grid that does not show the day, so the search goes on
            // to the next month.
            if (!cell.isEmpty()) {
                QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        // Fails the test without ending it; otherwise a missed click would look like a click that
        // had no effect.
        ADD_FAILURE() << "not shown: " << day.toString(Qt::ISODate).toStdString();
    }

    static QStringList titles(const RangeCalendar* calendar) {
        QStringList shown;
        for (int index = 0; index < calendar->monthCount(); ++index) {
            shown << calendar->monthTitle(index);
        }
        return shown;
    }

    // The earliest selectable day in the dialog tests; today is the latest.
    const QDate first{2020, 1, 1};
    const QDate today{2025, 3, 15};
};

TEST_F(DateRangePickerTest, MonthsShownFollowTheWindowAndThePreselectedRange) {
    // The month of the range's end, or today's without a range, comes last. January 2020 is the
    // exception: nothing before it is selectable, so it moves to the left and February follows.
    // The narrow window shows one month, hence November for a range that began in October.
    const struct {
        int windowWidth;
        std::optional<DateRange> initial;
        QStringList months;
    } cases[] = {
        {1100, std::nullopt, {QStringLiteral("February 2025"), QStringLiteral("March 2025")}},
        {1100, DateRange{QDate(2024, 10, 28), QDate(2024, 11, 3)}, {QStringLiteral("October 2024"), QStringLiteral("November 2024")}},
        {1100, DateRange{QDate(2020, 1, 2), QDate(2020, 1, 5)}, {QStringLiteral("January 2020"), QStringLiteral("February 2020")}},
        {599, std::nullopt, {QStringLiteral("March 2025")}},
        {599, DateRange{QDate(2024, 10, 28), QDate(2024, 11, 3)}, {QStringLiteral("November 2024")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // The window gets its width before the picker is built, because the months are read
        // straight after construction.
        resizeWindow(c.windowWidth);
        DateRangePickerDialog picker(clock, c.initial, first, today, window.get());
        EXPECT_EQ(titles(picker.calendar()), c.months);
        EXPECT_EQ(picker.range(), c.initial);
        // Without a range there is nothing to apply, so the button starts disabled.
        EXPECT_EQ(picker.actionButton()->isEnabled(), c.initial.has_value());
    }
}

TEST_F(DateRangePickerTest, ClicksAcrossBothMonthsMakeARangeWithinTheSelectableDays) {
    resizeWindow(1100);
    DateRangePickerDialog picker(clock, std::nullopt, first, today, window.get());
    picker.show();
    settle();
    RangeCalendar* calendar = picker.calendar();
    EXPECT_EQ(picker.caption(), QStringLiteral("Pick the first day"));

    clickDay(calendar, QDate(2025, 3, 20));  // after the last selectable day
    EXPECT_EQ(picker.range(), std::nullopt);

    // One click already makes a range of a single day, while the calendar waits for the other end.
    clickDay(calendar, QDate(2025, 3, 2));
    EXPECT_TRUE(calendar->awaitingEnd());
    EXPECT_EQ(picker.range(), (DateRange{QDate(2025, 3, 2), QDate(2025, 3, 2)}));
    clickDay(calendar, QDate(2025, 2, 10));  // the other end in the other month, before the first
    EXPECT_FALSE(calendar->awaitingEnd());
    // The earlier day becomes the start although it was clicked second.
    EXPECT_EQ(picker.range(), (DateRange{QDate(2025, 2, 10), QDate(2025, 3, 2)}));
    EXPECT_EQ(picker.caption(), QStringLiteral("Feb 10, 2025 \u2013 Mar 2, 2025"));

    // A third click starts again.
    clickDay(calendar, QDate(2025, 3, 15));
    EXPECT_EQ(picker.range(), (DateRange{QDate(2025, 3, 15), QDate(2025, 3, 15)}));
    EXPECT_TRUE(picker.actionButton()->isEnabled());
}

TEST_F(DateRangePickerTest, ArrowsStopAtTheFirstAndLastSelectableMonths) {
    // Days from December 20, 2024 to today are selectable, with two months in view.
    RangeCalendar calendar(QDate(2024, 12, 20), today, today, 2, window.get());
    EXPECT_EQ(titles(&calendar), (QStringList{QStringLiteral("February 2025"), QStringLiteral("March 2025")}));
    EXPECT_FALSE(calendar.nextButton()->isEnabled());
    // Each click turns one month: January and February, then December and January.
    calendar.previousButton()->click();
    calendar.previousButton()->click();
    EXPECT_EQ(titles(&calendar), (QStringList{QStringLiteral("December 2024"), QStringLiteral("January 2025")}));
    EXPECT_FALSE(calendar.previousButton()->isEnabled());
    // click() on a disabled button does nothing, so the calendar stays at December.
    calendar.previousButton()->click();
    EXPECT_EQ(calendar.firstShownMonth(), QDate(2024, 12, 1));
    EXPECT_TRUE(calendar.nextButton()->isEnabled());

    // Days before the first selectable one are drawn but cannot be picked.
    EXPECT_FALSE(calendar.grid(0)->isSelectable(QDate(2024, 12, 19)));
    // Goes past the mouse handling, so pickDay() itself has to refuse the day.
    calendar.pickDay(QDate(2024, 12, 19));
    EXPECT_EQ(calendar.range(), std::nullopt);

    // A preselected range reaching outside is cut to the selectable days.
    calendar.setRange(DateRange{QDate(2024, 12, 1), QDate(2025, 4, 30)});
    // December 1 moves up to the 20th and April 30 back to March 15.
    EXPECT_EQ(calendar.range(), (DateRange{QDate(2024, 12, 20), today}));
    calendar.setRange(DateRange{QDate(2024, 1, 1), QDate(2024, 1, 31)});
    // A range wholly outside leaves nothing after the cut, and the range set before it goes too.
    EXPECT_EQ(calendar.range(), std::nullopt);
}

TEST_F(DateRangePickerTest, KeyboardMovesTheRingedDayTurnsMonthsAndPicks) {
    RangeCalendar calendar(QDate(2024, 12, 20), today, today, 2, window.get());
    EXPECT_EQ(calendar.focusDay(), today);
    QTest::keyClick(&calendar, Qt::Key_Left);
    QTest::keyClick(&calendar, Qt::Key_Return);
    EXPECT_EQ(calendar.range(), (DateRange{QDate(2025, 3, 14), QDate(2025, 3, 14)}));

    QTest::keyClick(&calendar, Qt::Key_Up);
    QTest::keyClick(&calendar, Qt::Key_Up);
    QTest::keyClick(&calendar, Qt::Key_PageUp);
    // Up goes back a week: March 14, March 7, February 28. Page Up then goes back a month, to
    // January 28.
    EXPECT_EQ(calendar.focusDay(), QDate(2025, 1, 28));
    EXPECT_EQ(calendar.firstShownMonth(), QDate(2025, 1, 1)) << "turned just enough to show the day";
    QTest::keyClick(&calendar, Qt::Key_Space);
    EXPECT_EQ(calendar.range(), (DateRange{QDate(2025, 1, 28), QDate(2025, 3, 14)}));

    // The ringed day stays within the selectable days.
    for (int i = 0; i < 3; ++i) {
        // January 28 goes to February 28; the next step would be March 28 and stops at March 15,
        // where the third press leaves it.
        QTest::keyClick(&calendar, Qt::Key_PageDown);
    }
    EXPECT_EQ(calendar.focusDay(), today);
    EXPECT_EQ(calendar.firstShownMonth(), QDate(2025, 2, 1));
}

TEST_F(DateRangePickerTest, OnlyApplyHandsTheRangeBack) {
    resizeWindow(1100);
    const DateRange initial{QDate(2025, 3, 3), QDate(2025, 3, 9)};
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        // The outer optional says that the wait has ended, the inner one what it gave. With a
        // single one, a dismissed dialog would look like one not yet answered.
        std::optional<std::optional<DateRange>> answer;
        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // variable that outlives the wait.
        auto run = [&]() -> QCoro::Task<> { answer = co_await DateRangePickerDialog::pick(clock, window.get(), initial, first, today); };
        QCoro::Task<> task = run();
        settle();
        // QPointer turns null when the dialog is deleted, which the last check of the loop relies
        // on.
        QPointer<DateRangePickerDialog> picker = window->findChild<DateRangePickerDialog*>();
        ASSERT_NE(picker, nullptr);
        // The initial range is complete, so this pick starts a new one and the next pick ends it.
        picker->calendar()->pickDay(QDate(2025, 3, 10));
        picker->calendar()->pickDay(QDate(2025, 3, 12));
        (apply ? picker->actionButton() : picker->dismissButton())->click();
        settle();
        ASSERT_TRUE(answer.has_value());
        // Dismissing gives no range at all, neither the days just picked nor the initial ones.
        EXPECT_EQ(*answer, apply ? std::optional(DateRange{QDate(2025, 3, 10), QDate(2025, 3, 12)}) : std::nullopt);
        EXPECT_EQ(picker, nullptr) << "the dialog goes once answered";
    }
}

TEST_F(DateRangePickerTest, Pictures) {
    const QString folder = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/widgets");
    // One width for the two-month layout and one below 599, where a single month is shown.
    for (const int width : {1100, 420}) {
        resizeWindow(width);
        DateRangePickerDialog picker(clock, DateRange{QDate(2025, 2, 24), QDate(2025, 3, 9)}, first, today, window.get());
        picker.show();
        settle();
        test::saveUiShot(&picker, folder, width > 600 ? QStringLiteral("date_range_picker") : QStringLiteral("date_range_picker_phone"));
    }
}

}  // namespace
