#pragma once

#include <QCoroTask>
#include <QDialog>

namespace zelmo {

// Explains why a call cannot be placed now and offers the way forward (reconnect, retry, connect,
// open the dialer) next to "Close".
class CallBlockedDialog : public QDialog {
    Q_OBJECT
public:
    CallBlockedDialog(const QString& reason, const QString& statusLabel, const QString& actionLabel,
                      QWidget* parent = nullptr);

    // Shows the dialog and completes with true for the action button, false for any other way out.
    QCoro::Task<bool> ask();
};

}  // namespace zelmo
