#include "features/attendance/presentation/attendance_correction_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/attendance/presentation/correction_times.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kReasonLines = 2;

QPushButton* outlined(const QIcon& icon) {
    auto* button = new QPushButton(icon, QString());
    button->setProperty("role", QStringLiteral("outlined"));
    return button;
}

}  // namespace

AttendanceCorrectionDialog::AttendanceCorrectionDialog(const AttendanceRecord& record, QWidget* parent)
    : ActionDialog(QStringLiteral("Correct ") + record.fullName.value_or(QStringLiteral("session")), QStringLiteral("Cancel"),
                   QStringLiteral("Save correction"), parent),
      m_timeIn(record.timeIn),
      m_timeOut(record.timeOut),
      m_in(outlined(MaterialIcons::icon(u"login", AppColors::brand()))),
      m_out(outlined(MaterialIcons::icon(u"logout", AppColors::brand()))),
      m_reason(new QPlainTextEdit(this)) {
    setFixedWidth(kWidth + 48);
    auto* day = new PlainLabel(Fmt::date(record.date), this);
    day->setFont(Typography::caption());
    Typography::setMuted(day);
    body()->addWidget(day);

    auto* times = new QHBoxLayout;
    times->setSpacing(8);
    times->addWidget(m_in, 1);
    times->addWidget(m_out, 1);
    body()->addLayout(times);
    connect(m_in, &QPushButton::clicked, this, [this] { chooseTimeIn(); });
    connect(m_out, &QPushButton::clicked, this, [this] { chooseTimeOut(); });

    auto* caption = new PlainLabel(QStringLiteral("Reason *"), this);
    caption->setFont(Typography::caption());
    caption->setBuddy(m_reason);
    body()->addWidget(caption);
    m_reason->setPlaceholderText(QStringLiteral("Agent forgot to time out"));
    m_reason->setAccessibleName(QStringLiteral("Reason"));
    m_reason->setTabChangesFocus(true);
    PlainTextLimit::apply(m_reason, FieldLimits::reason);
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * kReasonLines + 18);
    body()->addWidget(m_reason);

    auto* note = new PlainLabel(
        QStringLiteral("The reason is stored on the record and written to the audit log with the before and after times."), this);
    note->setWordWrap(true);
    note->setFont(Typography::caption());
    Typography::setMuted(note);
    body()->addWidget(note);

    showTimes();
    setFocusProxy(m_reason);
    m_reason->setFocus();
}

QString AttendanceCorrectionDialog::reason() const { return m_reason->toPlainText().trimmed(); }

void AttendanceCorrectionDialog::showTimes() {
    m_in->setText(QStringLiteral("In ") + Fmt::time(m_timeIn));
    m_out->setText(m_timeOut ? QStringLiteral("Out ") + Fmt::time(m_timeOut) : QStringLiteral("Set out"));
}

void AttendanceCorrectionDialog::pickTimeIn(const QTime& time) {
    m_timeIn = CorrectionTimes::timeIn(m_timeIn, time);
    showTimes();
}

void AttendanceCorrectionDialog::pickTimeOut(const QTime& time) {
    m_timeOut = CorrectionTimes::timeOut(m_timeIn, m_timeOut, time);
    showTimes();
}

QCoro::Task<> AttendanceCorrectionDialog::chooseTimeIn() {
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, QStringLiteral("Time in"), m_timeIn.toLocalTime().time());
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        pickTimeIn(*picked);
    }
}

QCoro::Task<> AttendanceCorrectionDialog::chooseTimeOut() {
    const QTime preset = m_timeOut.value_or(m_timeIn).toLocalTime().time();
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, QStringLiteral("Time out"), preset);
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        pickTimeOut(*picked);
    }
}

void AttendanceCorrectionDialog::accept() {
    if (reason().isEmpty()) {
        m_reason->setFocus();
        return;
    }
    ActionDialog::accept();
}

QCoro::Task<std::optional<AttendanceCorrectionDialog::Correction>> AttendanceCorrectionDialog::askFor(AttendanceRecord record,
                                                                                                       QWidget* parent) {
    QPointer<AttendanceCorrectionDialog> dialog = new AttendanceCorrectionDialog(record, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await std::move(asking);
    std::optional<Correction> correction;
    if (dialog && confirmed) {
        correction = Correction{dialog->reason(), dialog->timeIn(), dialog->timeOut()};
    }
    co_return correction;
}

}  // namespace zelmo
