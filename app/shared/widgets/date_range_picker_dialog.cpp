#include "shared/widgets/date_range_picker_dialog.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/date_range_presets.h"
#include "shared/widgets/kit_calendar.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "base/clock.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QString dayText(const QDate& day) { return Fmt::date(QDateTime(day, QTime(0, 0))); }

}  // namespace

DateRangePickerDialog::DateRangePickerDialog(Clock& clock, const std::optional<DateRange>& initial, const QDate& first,
                                             const QDate& last, QWidget* parent)
    : ActionDialog(QStringLiteral("Select dates"), QStringLiteral("Cancel"), QStringLiteral("Apply"), parent),
      m_calendar(new KitCalendar(first, last, this)),
      m_caption(new PlainLabel({}, this)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* shortcuts = new QVBoxLayout;
    shortcuts->setSpacing(2);
    const QDate today = clock.now().toLocalTime().date();
    for (const DateRangePreset& preset : DateRangePresets::forToday(today)) {
        const DateRange cut{qMax(preset.range.first, first), qMin(preset.range.last, last)};
        auto* button = new QPushButton(preset.label, this);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0 12px; min-height: 32px; }"
                                             "QPushButton:hover { background: palette(alternate-base); }"));
        button->setEnabled(cut.first <= cut.last);
        connect(button, &QPushButton::clicked, this, [this, cut] { setRange(cut); });
        shortcuts->addWidget(button);
        m_presets.append(button);
    }
    shortcuts->addStretch(1);
    row->addLayout(shortcuts);

    auto* pickerColumn = new QVBoxLayout;
    m_caption->setFont(Typography::strong());
    pickerColumn->addWidget(m_caption);
    pickerColumn->addWidget(m_calendar, 1);
    row->addLayout(pickerColumn, 1);
    body()->addLayout(row);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::onDayClicked);
    setRange(initial);
}

void DateRangePickerDialog::onDayClicked(const QDate& day) {
    if (m_awaitingEnd && m_range) {
        setRange(DateRange{qMin(m_range->first, day), qMax(m_range->first, day)});
        return;
    }
    setRange(DateRange{day, day});
    m_awaitingEnd = true;
}

void DateRangePickerDialog::setRange(const std::optional<DateRange>& range) {
    m_range = range;
    m_awaitingEnd = false;
    if (range) {
        m_calendar->setCurrentPage(range->last.year(), range->last.month());
    }
    showRange();
}

QString DateRangePickerDialog::caption() const { return m_caption->text(); }

void DateRangePickerDialog::showRange() {
    m_caption->setText(m_range ? dayText(m_range->first) + QStringLiteral(" \u2013 ") + dayText(m_range->last)
                               : QStringLiteral("Pick the first day"));
    actionButton()->setEnabled(m_range.has_value());
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (!m_range) {
        return;
    }
    QTextCharFormat inRange;
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlphaF(0.18f);
    inRange.setBackground(tint);
    for (QDate day = m_range->first; day <= m_range->last; day = day.addDays(1)) {
        m_calendar->setDateTextFormat(day, inRange);
    }
}

QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(Clock& clock, QWidget* parent,
                                                                  std::optional<DateRange> initial, QDate first,
                                                                  QDate last) {
    QPointer<DateRangePickerDialog> dialog = new DateRangePickerDialog(clock, initial, first, last, parent);
    const bool picked = co_await dialog->ask();
    std::optional<DateRange> range;
    if (dialog) {
        if (picked) {
            range = dialog->range();
        }
        dialog->deleteLater();
    }
    co_return range;
}

}  // namespace zelmo
