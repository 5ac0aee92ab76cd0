#pragma once

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace zelmo {

class BusyButton;
class Clock;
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
    // Where fields that need a layout of their own go (rows of two, notes); add their checks separately.
    QVBoxLayout* body() const { return m_body; }
    void setSubmit(Submit submit) { m_submit = std::move(submit); }

    // Shows the dialog; true after a successful save, false for "Cancel" or any other way out.
    QCoro::Task<bool> ask();
    // Runs what the saving button runs.
    QCoro::Task<> save();

    QPushButton* cancelButton() const { return m_cancel; }
    BusyButton* saveButton() const { return m_save; }
    bool isSaving() const;

protected:
    void reject() override;

private:
    bool validate();
    void setSaving(bool saving);

    QVBoxLayout* m_body;
    QPushButton* m_cancel;
    BusyButton* m_save;
    QList<std::function<bool()>> m_checks;
    Submit m_submit;
};

}  // namespace zelmo
