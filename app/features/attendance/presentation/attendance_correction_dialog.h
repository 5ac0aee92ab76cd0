#pragma once

#include "features/attendance/domain/attendance_record.h"

#include "shared/widgets/action_dialog.h"

#include <QCoroTask>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace zelmo {

// Corrects one session's times: the day, "In" and "Out" buttons that open time pickers on copies of
// the times, and a reason, which "Save correction" requires. Nothing is written here; the caller
// sends what the dialog holds once it is confirmed.
class AttendanceCorrectionDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    explicit AttendanceCorrectionDialog(const AttendanceRecord& record, QWidget* parent = nullptr);

    struct Correction {
        QString reason;
        QDateTime timeIn;
        std::optional<QDateTime> timeOut;
    };
    // The dialog over `parent`; what to save, or none when it was cancelled.
    static QCoro::Task<std::optional<Correction>> askFor(AttendanceRecord record, QWidget* parent);

    QPushButton* inButton() const { return m_in; }
    QPushButton* outButton() const { return m_out; }
    QPlainTextEdit* reasonField() const { return m_reason; }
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
    void showTimes();

    QDateTime m_timeIn;
    std::optional<QDateTime> m_timeOut;
    QPushButton* m_in;
    QPushButton* m_out;
    QPlainTextEdit* m_reason;
};

}  // namespace zelmo
