#pragma once

#include "shared/widgets/action_dialog.h"

#include <optional>

class QPlainTextEdit;

namespace zelmo {

class FieldError;

// Asks why before a step that needs a reason (rejecting, returning): the given title, one
// three-line field under its caption with the focus, "Cancel" and "Confirm". "Confirm" on a blank
// field says under it that the reason is required; otherwise it closes the dialog with the text
// trimmed.
class ReasonDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kLines = 3;

    ReasonDialog(const QString& title, const QString& label, QWidget* parent = nullptr);

    // Shows the dialog over `parent`; the trimmed text, or none when the user gives up.
    static QCoro::Task<std::optional<QString>> askFor(QString title, QString label, QWidget* parent);

    QPlainTextEdit* field() const { return m_field; }
    FieldError* fieldError() const { return m_error; }
    QString note() const;

public slots:
    void accept() override;

private:
    QPlainTextEdit* m_field;
    FieldError* m_error;
};

}  // namespace zelmo
