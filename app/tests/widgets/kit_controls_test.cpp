/*
 * Drives shared input controls and dialogs by clicks, typed keys and setters, and checks the
 * values, signals and messages that come out. The controls are children of the fixture's window,
 * and time comes from the fixture's clock: the date shortcuts count from the moment set on it, and
 * a save that sleeps on it stays pending until the test advances it. ContactForm joins a dialog,
 * two checked fields and a counted save that can be told to fail, and serves both form tests.
 */
#include "widget_fixture.h"

#include "core/errors/app_failure.h"
#include "core/notifications/toast_bar.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_tab_bar.h"
#include "shared/widgets/chip_group.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/range_calendar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimeEdit>

#include <QTest>

using namespace zelmo;

namespace {

using KitControlsTest = test::WidgetFixture;

// A time typed over the whole selected time gives that time, whatever was there before.
TEST_F(KitControlsTest, ATimeTypedOverTheSelectedTimeReplacesIt) {
    struct Case {
        const char* typed;
        // Midnight is 12:00 AM and 12:45 PM stays at hour 12, the two places where a 12-hour time
        // does not convert by simply adding 12 for PM.
        QTime time;
    } const cases[] = {{"12:00 AM", QTime(0, 0)}, {"9:30 PM", QTime(21, 30)}, {"12:45 PM", QTime(12, 45)}, {"7:05 AM", QTime(7, 5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TimePickerDialog picker(QStringLiteral("Time in"), QTime(9, 0), window.get());
        picker.show();
        picker.editor()->setFocus();
        // A time edit normally changes one section at a time; with the whole text selected, the
        // typed keys have to replace hour, minute and AM/PM together.
        picker.editor()->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(picker.editor(), QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.time(), c.time) << picker.editor()->text().toStdString();
    }
}

TEST_F(KitControlsTest, SwitchFlipsOrOnlyAsks) {
    AppSwitch toggle(window.get());
    QSignalSpy toggled(&toggle, &AppSwitch::toggled);
    QSignalSpy requested(&toggle, &AppSwitch::changeRequested);
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);

    // A switch that shows a stored value stays put until the value is stored and set.
    toggle.setFollowsClicks(false);
    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    // changeRequested also came with the two earlier clicks, so this is the third. It carries the
    // value asked for, true, while the switch still shows false.
    ASSERT_EQ(requested.count(), 3);
    EXPECT_TRUE(requested.last()[0].toBool());
}

TEST_F(KitControlsTest, ChipsSelectInPickOrderOrOneAtATime) {
    // The first argument decides between many choices and one; the second group below passes
    // false.
    ChipGroup several(true, window.get());
    for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cy")}) {
        several.addChip(name, name.toLower());
    }
    QSignalSpy changed(&several, &ChipGroup::selectionChanged);
    several.chip(QStringLiteral("cy"))->click();
    several.chip(QStringLiteral("ann"))->click();
    several.chip(QStringLiteral("ben"))->click();
    // Values come back in the order of the clicks, not in the order the chips were added.
    EXPECT_EQ(several.selectedValues(), (QStringList{"cy", "ann", "ben"}));
    several.chip(QStringLiteral("ann"))->click();
    EXPECT_EQ(several.selectedValues(), (QStringList{"cy", "ben"}));
    // Three picks and one unpick give one signal each. The count is taken before
    // setSelectedValues(), so it says nothing about signals from the setter.
    EXPECT_EQ(changed.count(), 4);
    // The setter replaces the whole selection and drops a value that no chip has.
    several.setSelectedValues({QStringLiteral("ben"), QStringLiteral("nobody")});
    EXPECT_EQ(several.selectedValues(), QStringList{"ben"});
    EXPECT_FALSE(several.chip(QStringLiteral("cy"))->isChecked());

    ChipGroup one(false, window.get());
    one.addChip(QStringLiteral("Day"), QStringLiteral("day"));
    one.addChip(QStringLiteral("Week"), QStringLiteral("week"));
    one.chip(QStringLiteral("day"))->click();
    one.chip(QStringLiteral("week"))->click();
    EXPECT_EQ(one.selectedValues(), QStringList{"week"});
    EXPECT_FALSE(one.chip(QStringLiteral("day"))->isChecked());
}

TEST_F(KitControlsTest, TabsAndDropdownReportChoices) {
    AppTabBar tabs({QStringLiteral("Overview"), QStringLiteral("Calls"), QStringLiteral("Notes")}, window.get());
    // The click below is aimed with tabRect(), so the bar needs its size and a settled layout
    // first.
    tabs.resize(500, tabs.sizeHint().height());
    tabs.show();
    settle();
    QSignalSpy tabChanged(&tabs, &QTabBar::currentChanged);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    ASSERT_EQ(tabChanged.count(), 1);
    EXPECT_EQ(tabChanged[0][0].toInt(), 2);

    AppDropdown status(QStringLiteral("Status"), window.get());
    // This item is added without a value, which is why currentValue() is invalid while it is
    // shown.
    status.addItem(QStringLiteral("All statuses"));
    status.addItem(QStringLiteral("Active"), QStringLiteral("active"));
    status.addItem(QStringLiteral("Archived"), QStringLiteral("archived"));
    QSignalSpy chosen(&status, &AppDropdown::valueChanged);
    status.setCurrentValue(QStringLiteral("archived"));
    EXPECT_EQ(status.currentValue().toString(), QStringLiteral("archived"));
    EXPECT_EQ(chosen.count(), 0) << "setting the shown value is not a choice";
    // Emits the signal a combo box sends when a person picks an item; index 1 is "Active".
    // Changing the index in code would not send it.
    status.combo()->activated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("active"));
    status.setCurrentValue({});
    EXPECT_FALSE(status.currentValue().isValid()) << "none shows the first item";
}

TEST_F(KitControlsTest, DateRangeShortcutsFollowTheClock) {
    // The shortcuts count back from this day and include it. Last 7 days is Mar 9 to 15; Last 30
    // days starts on Feb 14, because 15 days of February and 15 of March make 30.
    clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    const QDate first(2020, 1, 1);
    DateRangePickerDialog picker(clock, std::nullopt, first, QDate(2025, 3, 15), window.get());
    EXPECT_FALSE(picker.actionButton()->isEnabled()) << "nothing to apply before a range is picked";
    const struct {
        const char* label;
        DateRange range;
    } cases[] = {
        {"Today", {QDate(2025, 3, 15), QDate(2025, 3, 15)}},
        {"Yesterday", {QDate(2025, 3, 14), QDate(2025, 3, 14)}},
        {"Last 7 days", {QDate(2025, 3, 9), QDate(2025, 3, 15)}},
        {"Last 30 days", {QDate(2025, 2, 14), QDate(2025, 3, 15)}},
        {"This month", {QDate(2025, 3, 1), QDate(2025, 3, 15)}},
        {"Last month", {QDate(2025, 2, 1), QDate(2025, 2, 28)}},
    };
    // The buttons are matched to the cases by position, so the sizes must agree before the loop
    // indexes them.
    ASSERT_EQ(picker.presetButtons().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(picker.presetButtons()[int(i)]->text(), QString::fromUtf8(cases[i].label));
        picker.presetButtons()[int(i)]->click();
        EXPECT_EQ(picker.range(), cases[i].range) << cases[i].label;
    }
    // The caption belongs to the shortcut clicked last, Last month.
    EXPECT_EQ(picker.caption(), QStringLiteral("Feb 1, 2025 \u2013 Feb 28, 2025"));

    // Two clicks on the calendar make a range, in either order.
    picker.calendar()->pickDay(QDate(2025, 3, 12));
    // After a finished range the next click starts a new one, which covers a single day until the
    // second click.
    EXPECT_EQ(picker.range(), (DateRange{QDate(2025, 3, 12), QDate(2025, 3, 12)}));
    picker.calendar()->pickDay(QDate(2025, 3, 4));
    // The second day lies before the first, so the ends are swapped to Mar 4 to Mar 12.
    EXPECT_EQ(picker.range(), (DateRange{QDate(2025, 3, 4), QDate(2025, 3, 12)}));
    EXPECT_TRUE(picker.actionButton()->isEnabled());

    // Shortcuts are cut to the selectable days.
    DateRangePickerDialog recent(clock, std::nullopt, QDate(2025, 3, 12), QDate(2025, 3, 15), window.get());
    // Button 2 is Last 7 days: Mar 9 to 15 loses its first three days, since Mar 12 is the first
    // selectable one.
    recent.presetButtons()[2]->click();
    EXPECT_EQ(recent.range(), (DateRange{QDate(2025, 3, 12), QDate(2025, 3, 15)}));
    EXPECT_FALSE(recent.presetButtons()[5]->isEnabled()) << "last month lies wholly before the first day";
}

// The form's fields for the tests: a required name and an optional e-mail with a format check.
struct ContactForm {
    ContactForm(QWidget* parent, Clock& clock)
        : dialog(QStringLiteral("Add contact"), QStringLiteral("Create contact"), parent, &clock) {
        name = new TextField({.label = QStringLiteral("Full name *"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false, .check = [](const QString& text) -> std::optional<QString> {
                                  if (text.trimmed().isEmpty()) {
                                      return QStringLiteral("Full name is required");
                                  }
                                  return std::nullopt;
                              }});
        email = new TextField({.label = QStringLiteral("Email"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false, .check = [](const QString& text) -> std::optional<QString> {
                                   // The address is optional: empty text passes, and other text
                                   // only needs an @ sign.
                                   if (!text.isEmpty() && !text.contains(u'@')) {
                                       return QStringLiteral("Enter a valid email address");
                                   }
                                   return std::nullopt;
                               }});
        dialog.addField(name);
        dialog.addField(email);
        // The lambda holds the form and the clock by reference, so both must outlive a save that
        // is still waiting.
        dialog.setSubmit([this, &clock]() -> QCoro::Task<> {
            // Counted before the wait, so a save shows in the number as soon as it starts.
            ++saves;
            co_await clock.sleep(std::chrono::seconds(1));  // the save is under way until the clock moves
            // Read only after the wait, so a failure reaches the dialog while it is in its saving
            // state.
            if (failure) {
                throw *failure;
            }
        });
    }

    FormScaffoldDialog dialog;
    TextField* name;
    TextField* email;
    int saves = 0;
    std::optional<AppFailure> failure;
};

TEST_F(KitControlsTest, FormSavesOnlyWhenEveryFieldPasses) {
    ContactForm form(window.get(), clock);
    form.dialog.show();
    // The name is left empty as well, so both fields fail in the same attempt.
    form.email->setText(QStringLiteral("not-an-address"));
    form.dialog.saveButton()->click();
    settle();
    EXPECT_EQ(form.saves, 0);
    EXPECT_EQ(form.name->error(), QStringLiteral("Full name is required")) << "every failing field shows its message";
    EXPECT_EQ(form.email->error(), QStringLiteral("Enter a valid email address"));
    EXPECT_TRUE(form.dialog.isVisible());

    form.name->setText(QStringLiteral("Ann Lee"));
    form.email->setText(QStringLiteral("ann@example.com"));
    QSignalSpy finished(&form.dialog, &QDialog::finished);
    form.dialog.saveButton()->click();
    // The click runs the submit action up to its sleep on the clock, so the dialog is already
    // saving without settle().
    EXPECT_TRUE(form.dialog.isSaving());
    EXPECT_FALSE(form.dialog.cancelButton()->isEnabled());
    // A second save, Cancel and closing the window are all tried while the first save waits on the
    // clock.
    form.dialog.saveButton()->click();
    form.dialog.cancelButton()->click();
    form.dialog.close();
    EXPECT_EQ(form.saves, 1) << "one save at a time, and no way out while it runs";
    EXPECT_EQ(finished.count(), 0);
    // Wakes the waiting save; it ends without a failure, and the dialog closes as accepted.
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
    // The message from the first attempt is gone once the field has passed its check.
    EXPECT_FALSE(form.name->error());
}

TEST_F(KitControlsTest, AFailedSaveKeepsTheFormOpenAndSaysWhy) {
    ContactForm form(window.get(), clock);
    form.failure = AppFailure(QStringLiteral("A contact with this primary phone already exists."));
    form.dialog.show();
    form.name->setText(QStringLiteral("Ann Lee"));
    form.dialog.saveButton()->click();
    // The failure is thrown only when this second has passed. The dialog then leaves its saving
    // state, keeps the typed text and can be saved again.
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(form.dialog.isSaving());
    EXPECT_TRUE(form.dialog.isVisible());
    EXPECT_EQ(form.name->text(), QStringLiteral("Ann Lee"));
    EXPECT_TRUE(form.dialog.saveButton()->isEnabled());
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().first()->message(), QStringLiteral("A contact with this primary phone already exists."));
}

}  // namespace
