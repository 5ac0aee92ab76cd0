#pragma once

#include "features/attendance/domain/attendance_record.h"

#include "shared/widgets/action_dialog.h"

#include <QCoroTask>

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
// length the times make, and a reason. "Save correction" needs a reason and times that could have
// happened (the time out after the time in, neither in the future) and says under the field what is
// wrong otherwise. Nothing is written here; the caller sends what the dialog holds once it is confirmed.
class AttendanceCorrectionDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    AttendanceCorrectionDialog(const AttendanceRecord& record, const Clock& clock, QWidget* parent = nullptr);

    struct Correction {
        QString reason;
        QDateTime timeIn;
        std::optional<QDateTime> timeOut;
    };
    // The dialog over `parent`; what to save, or none when it was cancelled.
    static QCoro::Task<std::optional<Correction>> askFor(AttendanceRecord record, const Clock& clock, QWidget* parent);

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
    const QDateTime& timeIn() const { return m_timeIn; }
    const std::optional<QDateTime>& timeOut() const { return m_timeOut; }
    QString reason() const;

    // What picking `time` in the "In" or "Out" picker does.
    void pickTimeIn(const QTime& time);
    void pickTimeOut(const QTime& time);

public slots:
    void accept() override;

private:
    QCoro::Task<> chooseTimeIn();
    QCoro::Task<> chooseTimeOut();
    void setNextDay(bool nextDay);
    void showTimes();
    // Shows what is wrong with the times; true when nothing is.
    bool showProblems();

    const Clock& m_clock;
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
};

}  // namespace zelmo
