/*
 * Runs a password reset in two steps inside one dialog. The widgets for both steps are created
 * once, and showStep() hides, shows and relabels them. The primary button always calls next(),
 * which looks at m_step to decide whether to request a code or to set the new password. The
 * address stays in its hidden field during the second step and is sent again with the code. While
 * a request runs, setBusy() locks the inputs and a second call to next() returns at once.
 */
#include "features/auth/presentation/reset_password_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/password_reset_jobs.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPushButton>

namespace zelmo {
namespace {

// Masks the typed text and has no check of its own; next() compares the two passwords instead.
TextField* hiddenField(const QString& label, QWidget* parent) {
    return new TextField({.label = label, .hint = QString(), .leadingIcon = QIcon(), .hidden = true, .check = {}}, parent);
}

}  // namespace

ResetPasswordDialog::ResetPasswordDialog(state::ProviderContainer& container, const QString& email, QWidget* parent)
    : FormDialog(QStringLiteral("Reset your password"), kWidth, parent),
      m_container(container),
      m_email(new TextField({.label = QStringLiteral("Email"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false,
                             .check = {}},
                            this)),
      m_code(new TextField({.label = std::nullopt, .hint = QStringLiteral("------"), .leadingIcon = QIcon(),
                            .hidden = false, .check = {}},
                           this)),
      m_newPassword(hiddenField(QStringLiteral("New password"), this)),
      m_confirm(hiddenField(QStringLiteral("Confirm new password"), this)),
      m_anotherEmail(new LinkButton(QStringLiteral("Use another email"), this)),
      m_cancel(addSecondaryAction(QStringLiteral("Cancel"))),
      m_primary(new BusyButton(QStringLiteral("Send code"), AppColors::onColor(), nullptr, container.read(uiClockProvider))) {
    m_email->setText(email);
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    QLineEdit* code = m_code->input();
    // A hint for on-screen keyboards only; a hardware keyboard can still enter other characters.
    code->setInputMethodHints(Qt::ImhDigitsOnly);
    code->setAlignment(Qt::AlignCenter);
    // Works on a copy of the field's own font, so the size follows the base: 10 pt becomes 15 pt.
    QFont codeFont = code->font();
    codeFont.setPointSizeF(codeFont.pointSizeF() * 1.5);
    codeFont.setWeight(QFont::DemiBold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    code->setFont(codeFont);
    code->setMinimumHeight(52);

    // Changing the address is offered next to the code that went to it; the action row keeps
    // "Cancel" and the main action, which fit the dialog's width.
    addField(m_email);
    addField(m_anotherEmail, Qt::AlignLeft);
    for (TextField* field : {m_code, m_newPassword, m_confirm}) {
        addField(field);
    }
    addPrimaryAction(m_primary);

    connect(m_primary, &QPushButton::clicked, this, [this] { next(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The typed code, passwords and error stay, so coming back costs nothing.
    connect(m_anotherEmail, &QPushButton::clicked, this, [this] { showStep(Step::sendCode); });
    // Comes last because it touches the fields, the link and the primary button, and then fits the
    // height to what is left visible.
    showStep(Step::sendCode);
}

// The constructor's showStep() asks for focus before the dialog is on screen, so the field of the
// current step is focused again on each show.
void ResetPasswordDialog::showEvent(QShowEvent* event) {
    FormDialog::showEvent(event);
    (m_step == Step::sendCode ? m_email : m_code)->input()->setFocus();
}

void ResetPasswordDialog::showStep(Step step) {
    m_step = step;
    const bool first = step == Step::sendCode;
    setTitle(first ? QStringLiteral("Reset your password") : QStringLiteral("Enter your code"));
    // The address is read from the field at the moment of the switch. It was disabled while the
    // code was being sent, so the text names the address that was submitted.
    setMessage(first ? QStringLiteral("We will email you a 6-digit code. Enter the address you sign in with.")
                     : QStringLiteral("Enter the code sent to %1, then choose a new password. The code expires in 10 minutes.")
                           .arg(m_email->text().trimmed()));
    m_email->setVisible(first);
    for (TextField* field : {m_code, m_newPassword, m_confirm}) {
        field->setVisible(!first);
    }
    m_anotherEmail->setVisible(!first);
    m_primary->setLabel(first ? QStringLiteral("Send code") : QStringLiteral("Set new password"));
    (first ? m_email : m_code)->input()->setFocus();
    // Must follow the visibility changes, since the two steps show different numbers of fields.
    fitHeight();
}

void ResetPasswordDialog::setBusy(bool busy) {
    m_busy = busy;
    for (TextField* field : {m_email, m_code, m_newPassword, m_confirm}) {
        field->input()->setEnabled(!busy);
    }
    m_anotherEmail->setEnabled(!busy);
    // Cancel is locked along with the fields, so that button cannot close the dialog in the middle
    // of a request.
    m_cancel->setEnabled(!busy);
    m_primary->setBusy(busy);
}

QCoro::Task<> ResetPasswordDialog::next() {
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    // Removes the message of the previous attempt, so an old error does not stand beside a running
    // request.
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        if (m_step == Step::sendCode) {
            const auto job = startSessionJob<PasswordResetCodeSend>(m_container, ActionReporter(this), m_email->text());
            const QString message = co_await whileAlive(this, job->result());
            // Reached only once the job has delivered its message. If sending fails, the dialog
            // stays on the address step and shows the error.
            showStep(Step::enterCode);
            AppToast::success(this, message);
        } else if (m_newPassword->text() != m_confirm->text()) {
            failure = QStringLiteral("The two passwords do not match.");
        } else {
            const auto job = startSessionJob<PasswordResetConfirm>(m_container, ActionReporter(this), m_code->text(), m_email->text(),
                                                                   m_newPassword->text());
            co_await whileAlive(this, job->result());
            AppToast::success(this, QStringLiteral("Password changed. Sign in with it now."));
            accept();
            // The dialog has been accepted, so returning here skips the unlocking and focus steps
            // meant for one that stays open.
            co_return;
        }
    } catch (const OwnerGone&) {
        // The dialog is gone, so nothing below may run; the general handler would carry on to
        // setError() on a destroyed object.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    setError(failure);
    // Has to come before the focus call, because a disabled input cannot take focus.
    setBusy(false);
    // A successful password change has already returned, so no failure here means that a code was
    // just sent. After an error the focus is not moved to the code.
    if (!failure) {
        m_code->input()->setFocus();  // the step just changed while the fields were disabled
    }
}

}  // namespace zelmo
