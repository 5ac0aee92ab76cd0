/*
 * Holds the appointment's date and time as optional values, each shown on a button that opens a
 * picker dialog, next to a time zone choice. A click starts a coroutine that waits for the dialog
 * and passes a picked value to setDate or setTime. Those setters update the member and the
 * button's text together, so changes should go through them. The time zone has no copy here: it is
 * read from and written to the choice field.
 */
#include "features/booking/presentation/booking_form_schedule.h"

#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/locale/app_locale.h"
#include "features/booking/domain/booking_schedule_text.h"
#include "features/booking/presentation/booking_form_captioned.h"
#include "features/booking/presentation/booking_form_choice_field.h"
#include "features/booking/presentation/booking_form_choices.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/time_picker_dialog.h"

#include "base/clock.h"

#include <QPushButton>

namespace zelmo {
namespace {

constexpr int kDaysAhead = 365;

// A button in the look of the form's inputs (40 pixels high, as they are); grey while it shows its
// placeholder.
QPushButton* pickerButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void showPicked(QPushButton* button, const QString& text, bool placeholder) {
    button->setText(text);
    // A picked value takes the theme's text colour through the style sheet, so it follows a theme change.
    const QString ink = placeholder ? AppColors::muted().name() : QStringLiteral("palette(text)");
    // The fixed height adds up to that of the inputs: 26 for the content, 2 * 6 of padding and 2 *
    // 1 of border make 40.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: palette(base); color: %1; "
                                         "border: 1px solid palette(mid); border-radius: 4px; padding: 6px 12px; "
                                         "min-height: 26px; max-height: 26px; font-weight: 400; }"
                                         "QPushButton:hover { border-color: palette(highlight); }")
                              .arg(ink));
}

}  // namespace

// The clock is kept by reference and read at each date pick, so it must outlive this widget. The
// base gets no fields because they are created as children of this row and added afterwards.
BookingFormSchedule::BookingFormSchedule(const Clock& clock, QWidget* parent)
    : BookingFormRow({}, parent),
      m_clock(clock),
      m_dateButton(pickerButton(this)),
      m_timeButton(pickerButton(this)),
      m_zone(new BookingFormChoiceField({}, this)) {
    m_zone->setChoices(BookingFormChoices::timeZones());
    m_zone->setValue(QStringLiteral("PST"));
    addField(new BookingFormCaptioned(QStringLiteral("Schedule date *"), m_dateButton, this));
    addField(new BookingFormCaptioned(QStringLiteral("Time *"), m_timeButton, this));
    addField(new BookingFormCaptioned(QStringLiteral("Timezone"), m_zone, this));
    // Setting empty values gives both buttons their placeholder text and grey colour.
    setDate(std::nullopt);
    setTime(std::nullopt);
    // QCoro tasks start running when called, so the handler can drop the returned task.
    connect(m_dateButton, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { pickTime(); });
}

QString BookingFormSchedule::timezone() const { return m_zone->value().value_or(QString()); }

void BookingFormSchedule::setDate(std::optional<QDate> date) {
    m_date = date;
    showPicked(m_dateButton, date ? Fmt::numericDate(*date) : QStringLiteral("Pick a date"), !date);
}

void BookingFormSchedule::setTime(std::optional<QTime> time) {
    // Seconds are cut off, so 13:30:45 is held as 13:30:00.
    m_time = time ? std::optional(QTime(time->hour(), time->minute())) : std::nullopt;
    showPicked(m_timeButton, m_time ? AppLocale::locale().toString(*m_time, QLocale::ShortFormat) : QStringLiteral("Pick a time"),
               !m_time);
}

void BookingFormSchedule::setTimezone(const QString& zone) { m_zone->setValue(zone); }

BookingFormSchedule::DateRange BookingFormSchedule::dateRange(const QDateTime& now) const {
    const QDate today = now.toLocalTime().date();
    // Without a held date the picker opens on the day 24 hours from now: on 10 March that is 11
    // March.
    DateRange range{m_date.value_or(now.toLocalTime().addSecs(24 * 3600).date()), today.addDays(-BookingScheduleText::kDaysBack),
                    today.addDays(kDaysAhead)};
    // These two lines keep first <= initial <= last. A held date from two years ago becomes the
    // first day offered, and one beyond the year ahead becomes the last.
    range.first = qMin(range.first, range.initial);
    range.last = qMax(range.last, range.initial);
    return range;
}

QCoro::Task<> BookingFormSchedule::pickDate() {
    const DateRange range = dateRange(m_clock.now());
    QCoro::Task<std::optional<QDate>> picking =
        DatePickerDialog::pick(window(), QStringLiteral("Schedule date"), range.initial, range.first, range.last);
    // The lines after the wait use this object's members, which is why the wait is tied to it
    // through whileAlive.
    const std::optional<QDate> picked = co_await whileAlive(this, std::move(picking));
    // An empty result leaves the held date as it was.
    if (picked) {
        setDate(picked);
    }
}

QCoro::Task<> BookingFormSchedule::pickTime() {
    // Opens on the held time, or on 9:00 when there is none.
    QCoro::Task<std::optional<QTime>> picking =
        TimePickerDialog::pick(window(), QStringLiteral("Time"), m_time.value_or(QTime(9, 0)));
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        setTime(picked);
    }
}

}  // namespace zelmo
