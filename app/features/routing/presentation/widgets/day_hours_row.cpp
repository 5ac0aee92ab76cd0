/*
 * Shows and edits the opening hours of one weekday. m_day is the single source of truth: the
 * switch and the two time pickers replace it with a changed copy, then call show to bring the
 * child widgets in line. The static helpers convert between stored time text, button text and the
 * picker's QTime. Both picking methods are coroutines that resume after the dialog closes, so
 * their waits are tied to the life of the row.
 */
#include "features/routing/presentation/widgets/day_hours_row.h"

#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <array>

namespace zelmo {
namespace {

// Indexed by day number, with Sunday as 0.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr int kNameWidth = 110;

QPushButton* timeButton() {
    auto* button = new QPushButton;
    StyleRoles::apply(button, StyleRole::Outlined);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(76);
    return button;
}

}  // namespace

// The double modulo brings any int into 0 to 6, negative ones included: 7 gives 0, Sunday, and -1
// gives (-1 + 7) % 7 = 6, Saturday.
QString DayHoursRow::weekdayName(int dayOfWeek) {
    return QString::fromLatin1(kWeekdays[std::size_t(((dayOfWeek % 7) + 7) % 7)]);
}

QString DayHoursRow::buttonText(const QString& time) {
    return time.size() > 4 ? time.left(5) : time;
}

// Hour and minute fall back separately, and values out of range count as unreadable. "17:30:00"
// gives 17:30, "8" gives 08:00, and "25:10" gives 09:10, because the bad hour becomes 9 while the
// minute is kept.
QTime DayHoursRow::pickerStart(const QString& time) {
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    bool hourOk = false;
    int hour = (colon < 0 ? time : time.left(colon)).toInt(&hourOk);
    if (!hourOk || hour < 0 || hour > 23) {
        hour = 9;
    }
    bool minuteOk = false;
    int minute = colon < 0 ? 0 : time.mid(colon + 1).section(QLatin1Char(':'), 0, 0).toInt(&minuteOk);
    if (!minuteOk || minute < 0 || minute > 59) {
        minute = 0;
    }
    return QTime(hour, minute);
}

// The picker has no seconds, so they are added as zero: 14:05 becomes "14:05:00".
QString DayHoursRow::storedText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
}

DayHoursRow::DayHoursRow(BusinessHours day, QWidget* parent)
    : QWidget(parent), m_day(std::move(day)), m_open(new AppSwitch), m_closed(new PlainLabel(QStringLiteral("Closed"))),
      m_times(new QWidget), m_openButton(timeButton()), m_closeButton(timeButton()) {
    auto* name = new PlainLabel(weekdayName(m_day.dayOfWeek));
    name->setFixedWidth(kNameWidth);
    m_open->setAccessibleName(weekdayName(m_day.dayOfWeek) + QStringLiteral(" open"));
    Typography::setTextColor(m_closed, AppColors::inactive());
    auto* times = new QHBoxLayout(m_times);
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(8);
    times->addWidget(m_openButton);
    times->addWidget(new PlainLabel(QStringLiteral("to")));
    times->addWidget(m_closeButton);
    times->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(name);
    row->addWidget(m_open);
    row->addWidget(m_closed);
    row->addWidget(m_times, 1);
    // Changes just the closed flag. The times stay in m_day, so switching a day off and on again
    // brings them back.
    connect(m_open, &AppSwitch::toggled, this, [this](bool open) {
        m_day = m_day.copyWith(std::nullopt, std::nullopt, !open);
        show();
    });
    // The returned task is dropped on purpose of the signal connection: a QCoro task starts at
    // once and keeps running without its handle.
    connect(m_openButton, &QPushButton::clicked, this, [this] { pickOpening(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { pickClosing(); });
    show();
}

// Hides QWidget::show within this class. It copies m_day into the child widgets and does not make
// the row itself visible.
void DayHoursRow::show() {
    // Without the blocker, setChecked could emit toggled and run the handler that calls this
    // method, as if the user had moved the switch.
    const QSignalBlocker quiet(m_open);
    m_open->setChecked(!m_day.isClosed);
    m_closed->setVisible(m_day.isClosed);
    m_times->setVisible(!m_day.isClosed);
    m_openButton->setText(buttonText(m_day.openTime));
    m_closeButton->setText(buttonText(m_day.closeTime));
}

// Takes the time text by value, so the coroutine owns its copy across the wait. Gives the picked
// time in stored form, or nullopt when no time was picked.
QCoro::Task<std::optional<QString>> DayHoursRow::pick(QString current) {
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, weekdayName(m_day.dayOfWeek), pickerStart(current));
    const std::optional<QTime> time = co_await whileAlive(this, std::move(picking));
    co_return time ? std::optional<QString>(storedText(*time)) : std::nullopt;
}

QCoro::Task<> DayHoursRow::pickOpening() {
    QCoro::Task<std::optional<QString>> picking = pick(m_day.openTime);
    const std::optional<QString> time = co_await whileAlive(this, std::move(picking));
    if (time) {
        // Copies m_day as it is after the wait, so a change made to the switch in the meantime is
        // kept. No picked time leaves the day untouched.
        m_day = m_day.copyWith(time);
        show();
    }
}

QCoro::Task<> DayHoursRow::pickClosing() {
    QCoro::Task<std::optional<QString>> picking = pick(m_day.closeTime);
    const std::optional<QString> time = co_await whileAlive(this, std::move(picking));
    if (time) {
        // The closing time is the second argument; nullopt in first place leaves the opening time
        // alone.
        m_day = m_day.copyWith(std::nullopt, time);
        show();
    }
}

}  // namespace zelmo
