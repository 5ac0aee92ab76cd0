/*
 * Lets the user choose a span of days by shortcut or on a calendar. Both ways lead to the
 * calendar, which holds the chosen range: a shortcut goes through setRange(), and the calendar's
 * rangeChanged signal runs showRange(), which rewrites the caption and switches the action button.
 * pick() wraps all this in a coroutine that gives back the range or nothing.
 */
#include "shared/widgets/date_range_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/date_range_presets.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/range_calendar.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include "base/clock.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QString dayText(const QDate& day) { return Fmt::date(QDateTime(day, QTime(0, 0))); }

// Without a parent the answer is false, so two months are asked for; the constructor's one-month
// branch reads parent->window() and relies on this.
bool phoneSized(const QWidget* parent) { return parent && Breakpoints::isPhone(parent->window()->width()); }

}  // namespace

DateRangePickerDialog::DateRangePickerDialog(Clock& clock, const std::optional<DateRange>& initial, const QDate& first,
                                             const QDate& last, QWidget* parent)
    : ActionDialog(QStringLiteral("Select dates"), QStringLiteral("Cancel"), QStringLiteral("Apply"), parent),
      m_calendar(new RangeCalendar(first, last, clock.now().toLocalTime().date(), phoneSized(parent) ? 1 : 2, this)),
      m_caption(new PlainLabel({}, this)) {
    const QDate today = clock.now().toLocalTime().date();
    for (const DateRangePreset& preset : DateRangePresets::forToday(today)) {
        // With first = 10 March and today = 12 March, "Last 7 days" (6 to 12 March) is cut to 10
        // to 12 March.
        const DateRange cut{qMax(preset.range.first, first), qMin(preset.range.last, last)};
        auto* button = new QPushButton(preset.label, this);
        button->setFlat(true);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press a
        // shortcut instead of the dialog's default button.
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0 12px; min-height: 32px; }"
                                             "QPushButton:hover { background: palette(alternate-base); }"));
        // A shortcut wholly outside the bounds ends up reversed by the cut: with first = 10 March,
        // "Last month" becomes 10 March to the end of February, and its button is disabled.
        button->setEnabled(cut.first <= cut.last);
        connect(button, &QPushButton::clicked, this, [this, cut] { setRange(cut); });
        m_presets.append(button);
    }
    m_caption->setFont(Typography::strong());
    auto* pickerColumn = new QVBoxLayout;
    pickerColumn->addWidget(m_caption);
    pickerColumn->addWidget(m_calendar, 0, Qt::AlignHCenter);
    if (m_calendar->monthCount() == 1) {
        // Phone-sized: the shortcuts wrap above the single month.
        auto* shortcuts = new WrapLayout(4);
        for (QPushButton* button : m_presets) {
            shortcuts->addWidget(button);
        }
        body()->addLayout(shortcuts);
        body()->addLayout(pickerColumn);
        // The shortcuts wrap rather than widen the dialog past the window.
        setMaximumWidth(qMax(minimumSizeHint().width(), parent->window()->width() - 32));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* shortcuts = new QVBoxLayout;
        shortcuts->setSpacing(2);
        for (QPushButton* button : m_presets) {
            shortcuts->addWidget(button);
        }
        shortcuts->addStretch(1);
        row->addLayout(shortcuts);
        row->addLayout(pickerColumn, 1);
        body()->addLayout(row);
    }
    // Connected before the initial range is set, so that a signal raised by setting it is not
    // missed: the caption starts empty and gets its text only from showRange().
    connect(m_calendar, &RangeCalendar::rangeChanged, this, &DateRangePickerDialog::showRange);
    setRange(initial);
}

std::optional<DateRange> DateRangePickerDialog::range() const { return m_calendar->range(); }

void DateRangePickerDialog::setRange(const std::optional<DateRange>& range) { m_calendar->setRange(range); }

QString DateRangePickerDialog::caption() const { return m_caption->text(); }

// Without a range the caption turns into a prompt and the action button is disabled, so the dialog
// cannot be applied with nothing chosen.
void DateRangePickerDialog::showRange() {
    const std::optional<DateRange> picked = range();
    m_caption->setText(picked ? dayText(picked->first) + QStringLiteral(" \u2013 ") + dayText(picked->last)
                              : QStringLiteral("Pick the first day"));
    actionButton()->setEnabled(picked.has_value());
}

// The range and the dates are taken by value because the coroutine outlives the calling
// expression; the clock can be a reference since it is read only in the constructor, before the
// first co_await.
QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(Clock& clock, QWidget* parent,
                                                                  std::optional<DateRange> initial, QDate first,
                                                                  QDate last) {
    QPointer<DateRangePickerDialog> dialog = new DateRangePickerDialog(clock, initial, first, last, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool picked = co_await std::move(asking);
    std::optional<DateRange> range;
    if (dialog && picked) {
        range = dialog->range();
    }
    co_return range;
}

}  // namespace zelmo
