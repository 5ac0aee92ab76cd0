#pragma once

#include "shared/widgets/action_dialog.h"

#include <QTime>

#include <optional>

class QTimeEdit;

namespace zelmo {

// Picks an hour and minute under a help text, with "Cancel" and "OK". A time typed over the whole
// selected time replaces it from the hour on ("12:00 AM" gives midnight), as a person expects.
class TimePickerDialog : public ActionDialog {
    Q_OBJECT
public:
    TimePickerDialog(const QString& helpText, const QTime& initial, QWidget* parent = nullptr);

    // The picked time (seconds zero), or none when the dialog was cancelled or closed.
    static QCoro::Task<std::optional<QTime>> pick(QWidget* parent, QString helpText, QTime initial);

    QTime time() const;
    QTimeEdit* editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* m_editor;
};

}  // namespace zelmo
