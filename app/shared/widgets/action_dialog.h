#pragma once

#include <QCoroTask>
#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace zelmo {

// A small modal question: a title, what the subclass puts below it, and a row ending with an
// outlined button that dismisses and the default button that acts.
class ActionDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* dismissButton() const { return m_dismiss; }
    QPushButton* actionButton() const { return m_action; }

    // Shows the dialog; true only for the acting button, false for dismissing or any other way out.
    QCoro::Task<bool> ask();

protected:
    ActionDialog(const QString& title, const QString& dismissLabel, const QString& actionLabel, QWidget* parent);

    // Where the subclass lays out its text, between the title and the buttons.
    QVBoxLayout* body() const { return m_body; }
    // Call after showing or hiding part of the body while the dialog is open: it grows to fit.
    void bodyChanged();

private:
    QVBoxLayout* m_body;
    QPushButton* m_dismiss;
    QPushButton* m_action;
};

}  // namespace zelmo
