#pragma once

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace zelmo {

// Asks before a step that ends something (signing out, closing the application): a title, what will
// happen, "Cancel" and a red confirming button.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

    // Shows the dialog; true only for the confirming button, false for "Cancel" or any other way out.
    QCoro::Task<bool> ask();

private:
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

}  // namespace zelmo
