#pragma once

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zelmo {

class BusyButton;
class Clock;
class Spinner;
class TextField;

// The frame of every form dialog: a title, the fields, "Cancel" and the saving button. Saving
// checks every field first and shows each message under its field; only a form whose fields all
// pass is saved. While the save runs both buttons wait and the saving button spins; a failed save
// shows the failure as a toast and leaves the form open with everything typed.
class FormScaffoldDialog : public QDialog {
    Q_OBJECT
public:
    // The save itself; it throws (an AppFailure) when it fails.
    using Submit = std::function<QCoro::Task<>()>;

    // The saving button spins on `clock` (the UI clock), the system clock when none is given.
    FormScaffoldDialog(const QString& title, const QString& saveLabel, QWidget* parent = nullptr, Clock* clock = nullptr);

    // Adds a text field to the form's column; its check runs on every save.
    void addField(TextField* field);
    // A check for a field that is not a TextField: true when it passes (it shows its own message).
    void addCheck(std::function<bool()> check);
    // Puts `badge` (a status pill) at the right of the title.
    void addHeadingBadge(QWidget* badge);
    // Where fields that need a layout of their own go (rows of two, notes); add their checks separately.
    QVBoxLayout* body() const { return m_body; }
    void setSubmit(Submit submit) { m_submit = std::move(submit); }

    // Shows the dialog; true after a successful save, false for "Cancel" or any other way out.
    QCoro::Task<bool> ask();
    // Runs what the saving button runs.
    QCoro::Task<> save();

    // The phone form: the dialog covers `window` without margins or rounded corners, and a top bar
    // with a close button ("Cancel"), the title and a check-mark button ("Save") stands in for the
    // heading and the buttons below the fields. Call before showing.
    void useFullScreen(QWidget* window);
    bool isFullScreen() const { return m_bar != nullptr; }
    QPushButton* cancelButton() const { return m_cancel; }
    BusyButton* saveButton() const { return m_save; }
    // The top bar's buttons of the full-screen form (none otherwise).
    QToolButton* closeIconButton() const { return m_closeIcon; }
    QToolButton* saveIconButton() const { return m_saveIcon; }
    bool isSaving() const;

protected:
    void reject() override;

private:
    bool validate();
    void setSaving(bool saving);

    QVBoxLayout* m_body;
    QWidget* m_heading;
    QWidget* m_buttons;
    QPushButton* m_cancel;
    BusyButton* m_save;
    QWidget* m_bar = nullptr;
    QToolButton* m_closeIcon = nullptr;
    QToolButton* m_saveIcon = nullptr;
    Spinner* m_saveSpinner = nullptr;
    Clock* m_clock;
    QList<std::function<bool()>> m_checks;
    Submit m_submit;
};

}  // namespace zelmo
