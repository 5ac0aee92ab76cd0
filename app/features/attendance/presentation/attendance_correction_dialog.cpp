/*
 * Edits copies of a session's times and hands them, with a reason, to a save function. Picked
 * times and the next-day choice are turned into full date-times by CorrectionTimes and end in
 * showTimes(), which redraws the labels and checks the times again. accept() checks times and
 * reason, then either closes at once or runs saveAndClose(), which keeps the dialog open until the
 * save has finished. While m_saving is set, accept() and reject() do nothing.
 */
#include "features/attendance/presentation/attendance_correction_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/attendance/domain/correction_reason.h"
#include "features/attendance/presentation/correction_times.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/field_error.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/typography.h"

#include "base/clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kReasonLines = 2;

// The button starts without text; showTimes() writes the time on it.
QPushButton* outlined(const QIcon& icon) {
    auto* button = new QPushButton(icon, QString());
    StyleRoles::apply(button, StyleRole::Outlined);
    return button;
}

PlainLabel* mutedCaption(QWidget* parent) {
    auto* label = new PlainLabel({}, parent);
    label->setFont(Typography::caption());
    Typography::setMuted(label);
    return label;
}

// One time's button with what goes under it.
QVBoxLayout* timeColumn(const QList<QWidget*>& parts) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    for (QWidget* part : parts) {
        column->addWidget(part);
    }
    column->addStretch(1);
    return column;
}

}  // namespace

AttendanceCorrectionDialog::AttendanceCorrectionDialog(const AttendanceRecord& record, const AttendanceRules& rules, const Clock& clock,
                                                       QWidget* parent)
    : ActionDialog(QStringLiteral("Correct ") + record.fullName.value_or(QStringLiteral("session")), QStringLiteral("Cancel"),
                   QStringLiteral("Save correction"), parent),
      m_rules(rules),
      m_clock(clock),
      m_timeIn(record.timeIn),
      m_timeOut(record.timeOut),
      m_in(outlined(MaterialIcons::icon(u"login", AppColors::brand()))),
      m_out(outlined(MaterialIcons::icon(u"logout", AppColors::brand()))),
      m_inDate(mutedCaption(this)),
      m_outDate(mutedCaption(this)),
      m_nextDay(new AppCheckBox(QStringLiteral("Next day"), this)),
      m_inError(new FieldError(this)),
      m_outError(new FieldError(this)),
      m_length(mutedCaption(this)),
      m_reason(new QPlainTextEdit(this)),
      m_reasonError(new FieldError(this)),
      m_longest(mutedCaption(this)),
      m_saveError(new FieldError(this)) {
    setFixedWidth(kWidth + 48);
    PlainLabel* day = mutedCaption(this);
    // The times below are on the company's attendance clock, whatever the desk's own zone.
    day->setText(Fmt::date(record.date) + QStringLiteral(" · ") + m_rules.zoneCaption(m_clock.now()));
    body()->addWidget(day);

    // Only an explicit choice puts the time out on the day after the time in.
    m_nextDay->setChecked(m_timeOut && CorrectionTimes::endsOnLaterDay(m_timeIn, *m_timeOut, m_rules.zone));
    m_nextDay->setToolTip(QStringLiteral("The shift ended after midnight"));
    auto* times = new QHBoxLayout;
    times->setSpacing(8);
    times->addLayout(timeColumn({m_in, m_inDate, m_inError}), 1);
    times->addLayout(timeColumn({m_out, m_outDate, m_nextDay, m_outError}), 1);
    body()->addLayout(times);
    body()->addWidget(m_length);
    // The backend refuses a longer session; the limit is said before Save, not after it.
    m_longest->setText(m_rules.longestSession ? QStringLiteral("A session lasts at most ") + m_rules.longestText() + QLatin1Char('.')
                                              : QString());
    m_longest->setVisible(m_rules.longestSession.has_value());
    body()->addWidget(m_longest);
    connect(m_in, &QPushButton::clicked, this, [this] { chooseTimeIn(); });
    connect(m_out, &QPushButton::clicked, this, [this] { chooseTimeOut(); });
    // Connected after the box got its starting state, so setting that state doesn't run
    // setNextDay() and rebuild the recorded time out.
    connect(m_nextDay, &QCheckBox::toggled, this, &AttendanceCorrectionDialog::setNextDay);

    auto* caption = new PlainLabel(QStringLiteral("Reason *"), this);
    caption->setFont(Typography::caption());
    caption->setBuddy(m_reason);
    body()->addWidget(caption);
    m_reason->setPlaceholderText(QStringLiteral("Agent forgot to time out"));
    m_reason->setAccessibleName(QStringLiteral("Reason"));
    m_reason->setTabChangesFocus(true);
    // Lets eventFilter() see a key press before the text field does, so that Enter can save.
    m_reason->installEventFilter(this);
    PlainTextLimit::apply(m_reason, FieldLimits::reason);
    // Two lines of text plus 18 pixels: with a line spacing of 16 the field is 50 high.
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * kReasonLines + 18);
    body()->addWidget(m_reason);
    body()->addWidget(m_reasonError);
    // The error goes as soon as something visible is typed. An emptied field is not faulted here,
    // only in accept().
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        if (!reason().isEmpty()) {
            m_reasonError->setMessage(std::nullopt);
        }
    });

    auto* note = new PlainLabel(
        QStringLiteral("The reason is stored on the record and written to the audit log with the before and after times."), this);
    note->setWordWrap(true);
    note->setFont(Typography::caption());
    Typography::setMuted(note);
    body()->addWidget(note);
    body()->addWidget(m_saveError);

    // Comes after all labels and error fields are built, since it writes to them. The recorded
    // times are thereby checked as soon as the dialog is made.
    showTimes();
    setFocusProxy(m_reason);
    m_reason->setFocus();
}

QString AttendanceCorrectionDialog::reason() const { return CorrectionReason::visible(m_reason->toPlainText()); }

// A method that changes m_timeIn or m_timeOut must call this afterwards, or the buttons and dates
// would go on showing the old values.
void AttendanceCorrectionDialog::showTimes() {
    m_in->setText(QStringLiteral("In ") + Fmt::time(m_timeIn, m_rules.zone));
    m_out->setText(m_timeOut ? QStringLiteral("Out ") + Fmt::time(m_timeOut, m_rules.zone) : QStringLiteral("Set out"));
    m_inDate->setText(Fmt::date(m_timeIn, m_rules.zone));
    m_outDate->setText(m_timeOut ? Fmt::date(m_timeOut, m_rules.zone) : QStringLiteral("Not timed out"));
    showProblems();
}

// Checks against the present moment, so the answer for the same times can change while the dialog
// is open. That is why accept() asks again and doesn't rely on what was shown last.
bool AttendanceCorrectionDialog::showProblems() {
    const CorrectionTimes::Problems problems = CorrectionTimes::check(m_timeIn, m_timeOut, m_clock.now(), m_rules.longestSession);
    m_inError->setMessage(problems.timeIn);
    m_outError->setMessage(problems.timeOut);
    // A length needs both ends, so without a time out it stays hidden even when the check finds no
    // problem.
    const bool sound = m_timeOut && !problems.any();
    m_length->setText(sound ? QStringLiteral("Length ") + CorrectionTimes::length(m_timeIn, *m_timeOut) : QString());
    m_length->setVisible(sound);
    bodyChanged();
    return !problems.any();
}

// Leaves m_timeOut as it is. A time in moved past it is for the check in showTimes() to find.
void AttendanceCorrectionDialog::pickTimeIn(const QTime& time) {
    m_timeIn = CorrectionTimes::timeIn(m_timeIn, time, m_rules.zone);
    showTimes();
}

void AttendanceCorrectionDialog::pickTimeOut(const QTime& time) {
    // The day comes from the time in and the box, not from the former time out. With a time in on
    // 3 May and the box ticked, picking 01:30 gives 4 May, 01:30.
    m_timeOut = CorrectionTimes::timeOut(m_timeIn, m_nextDay->isChecked(), time, m_rules.zone);
    showTimes();
}

void AttendanceCorrectionDialog::setNextDay(bool nextDay) {
    // Without a time out yet, the choice waits for the one that is picked.
    if (m_timeOut) {
        // Keeps the time of day and changes only the day it falls on. The time of day is read in
        // the rules' zone, the same one it is built in again.
        m_timeOut = CorrectionTimes::timeOut(m_timeIn, nextDay, m_rules.wallTime(*m_timeOut).time(), m_rules.zone);
    }
    showTimes();
}

QCoro::Task<> AttendanceCorrectionDialog::chooseTimeIn() {
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, QStringLiteral("Time in"), m_rules.wallTime(m_timeIn).time());
    // An empty answer means that nothing was picked, and the times stay as they are.
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        pickTimeIn(*picked);
    }
}

QCoro::Task<> AttendanceCorrectionDialog::chooseTimeOut() {
    // Without a time out the picker opens at the time in.
    const QTime preset = m_rules.wallTime(m_timeOut.value_or(m_timeIn)).time();
    QCoro::Task<std::optional<QTime>> picking = TimePickerDialog::pick(this, QStringLiteral("Time out"), preset);
    const std::optional<QTime> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        pickTimeOut(*picked);
    }
}

void AttendanceCorrectionDialog::accept() {
    // Disabling the button is not enough, because Enter in the reason field calls accept()
    // directly. Without this check it could start a second save.
    if (m_saving) {
        return;
    }
    // Times and reason are both checked before the first return, so all errors show at once and
    // not one after the other.
    const bool timesSound = showProblems();
    const bool hasReason = !reason().isEmpty();
    m_reasonError->setMessage(hasReason ? std::nullopt : std::optional(QStringLiteral("Reason is required")));
    bodyChanged();
    // Focus goes to the times before the reason, and to the time out when the time in has no error
    // of its own.
    if (!timesSound) {
        (m_inError->message() ? m_in : m_out)->setFocus();
        return;
    }
    if (!hasReason) {
        m_reason->setFocus();
        return;
    }
    if (!m_save) {
        ActionDialog::accept();
        return;
    }
    // The task is not awaited: accept() returns while the save is still running, and
    // saveAndClose() closes the dialog or shows the failure itself.
    saveAndClose();
}

void AttendanceCorrectionDialog::reject() {
    // A save under way finishes first; its outcome decides whether the dialog closes.
    if (!m_saving) {
        ActionDialog::reject();
    }
}

bool AttendanceCorrectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_reason && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            accept();
            // Swallows the key, so the Enter that saves doesn't also add a line to the reason.
            return true;
        }
    }
    return ActionDialog::eventFilter(watched, event);
}

AttendanceCorrectionDialog::Correction AttendanceCorrectionDialog::correction() const { return Correction{reason(), m_timeIn, m_timeOut}; }

// Flag and buttons change together: the buttons show that a save is running, and the flag stops
// the calls that don't come from them.
void AttendanceCorrectionDialog::setSaving(bool saving) {
    m_saving = saving;
    actionButton()->setEnabled(!saving);
    dismissButton()->setEnabled(!saving);
}

QCoro::Task<> AttendanceCorrectionDialog::saveAndClose() {
    m_saveError->setMessage(std::nullopt);
    setSaving(true);
    // Holds the failure past the try block, so that success and failure share the same way out of
    // the saving state.
    std::exception_ptr failure;
    try {
        // The values are taken once, when the save starts. The reason field stays editable
        // meanwhile, but later typing is not part of this correction.
        co_await whileAlive(this, m_save(correction()));
    } catch (const OwnerGone&) {
        // The dialog no longer exists, so nothing below may run: it all touches members.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    setSaving(false);
    if (failure) {
        // The backend's words, with everything typed still in place to be put right.
        m_saveError->setMessage(AppFailure::from(failure).message());
        bodyChanged();
        co_return;
    }
    // Calls the base class on purpose. This class's accept() would check the fields and start the
    // save again.
    ActionDialog::accept();
}

// Record and rules come by value, so they don't depend on the caller while the coroutine is
// suspended. The clock is kept by reference and must outlive the dialog.
QCoro::Task<bool> AttendanceCorrectionDialog::askFor(AttendanceRecord record, AttendanceRules rules, const Clock& clock, Save save,
                                                     QWidget* parent) {
    QPointer<AttendanceCorrectionDialog> dialog = new AttendanceCorrectionDialog(record, rules, clock, parent);
    // Must come before ask(), since without a save function accept() closes the dialog with
    // nothing written.
    dialog->setSave(std::move(save));
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_return co_await std::move(asking);
}

}  // namespace zelmo
