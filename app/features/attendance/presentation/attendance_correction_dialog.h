#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"

#include "shared/widgets/action_dialog.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelmo {

class Clock;
class FieldError;

// Corrects one session's times: the day, "In" and "Out" buttons that open time pickers on copies of
// the times, each with its date under it, a "Next day" choice for a time out past midnight, the
// length the times make and the longest a session may last, and a reason. Times are on the company's
// attendance clock. "Save correction" needs a reason a person can read and times that could have
// happened (the time out after the time in, neither in the future, no longer than the longest
// session) and says under the field what is wrong otherwise; Enter in the reason saves too, and
// Shift+Enter starts a new line. The save given runs with the dialog open: a refusal from the
// backend stays on screen with everything typed, and only a saved correction closes the dialog.
class AttendanceCorrectionDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    struct Correction {
        QString reason;
        QDateTime timeIn;
        std::optional<QDateTime> timeOut;
    };
    // Writes a correction; throws (an AppFailure) when it is refused.
    using Save = std::function<QCoro::Task<>(Correction)>;

    AttendanceCorrectionDialog(const AttendanceRecord& record, const AttendanceRules& rules, const Clock& clock,
                               QWidget* parent = nullptr);

    // What "Save correction" runs once the fields pass; without one the dialog just closes.
    void setSave(Save save) { m_save = std::move(save); }
    // The dialog over `parent`; true once `save` went through, false when it was cancelled.
    static QCoro::Task<bool> askFor(AttendanceRecord record, AttendanceRules rules, const Clock& clock, Save save, QWidget* parent);

    QPushButton* inButton() const { return m_in; }
    QPushButton* outButton() const { return m_out; }
    QCheckBox* nextDayBox() const { return m_nextDay; }
    QPlainTextEdit* reasonField() const { return m_reason; }
    QLabel* inDateLabel() const { return m_inDate; }
    QLabel* outDateLabel() const { return m_outDate; }
    QLabel* lengthLabel() const { return m_length; }
    FieldError* inError() const { return m_inError; }
    FieldError* outError() const { return m_outError; }
    FieldError* reasonError() const { return m_reasonError; }
    FieldError* saveError() const { return m_saveError; }
    QLabel* longestLabel() const { return m_longest; }
    bool isSaving() const { return m_saving; }
    const QDateTime& timeIn() const { return m_timeIn; }
    const std::optional<QDateTime>& timeOut() const { return m_timeOut; }
    QString reason() const;

    // What picking `time` in the "In" or "Out" picker does.
    void pickTimeIn(const QTime& time);
    void pickTimeOut(const QTime& time);

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Correction correction() const;
    QCoro::Task<> saveAndClose();
    void setSaving(bool saving);
    QCoro::Task<> chooseTimeIn();
    QCoro::Task<> chooseTimeOut();
    void setNextDay(bool nextDay);
    void showTimes();
    // Shows what is wrong with the times; true when nothing is.
    bool showProblems();

    const AttendanceRules m_rules;
    const Clock& m_clock;
    Save m_save;
    bool m_saving = false;
    QDateTime m_timeIn;
    std::optional<QDateTime> m_timeOut;
    QPushButton* m_in;
    QPushButton* m_out;
    QLabel* m_inDate;
    QLabel* m_outDate;
    QCheckBox* m_nextDay;
    FieldError* m_inError;
    FieldError* m_outError;
    QLabel* m_length;
    QPlainTextEdit* m_reason;
    FieldError* m_reasonError;
    QLabel* m_longest;
    FieldError* m_saveError;
};

}  // namespace zelmo
