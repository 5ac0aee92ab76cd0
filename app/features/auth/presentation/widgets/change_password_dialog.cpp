/*
 * Asks for a new password in two hidden fields and hands the result to a coroutine. ask() opens
 * the dialog and waits for it to end; meanwhile the update button runs both checks and accepts
 * only if both pass, and the cancel button rejects. The password is never stored in a member of
 * its own but read from the field at the end.
 */
#include "features/auth/presentation/widgets/change_password_dialog.h"

#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/text_field.h"

#include <QPushButton>

namespace zelmo {
namespace {

constexpr int kWidth = 400;

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent)
    : FormDialog(QStringLiteral("Change password"), kWidth, parent),
      m_newPassword(new TextField({.label = QStringLiteral("New password"),
                                   .hint = QString(),
                                   .leadingIcon = QIcon(),
                                   .hidden = true,
                                   .check = [](const QString& text) -> std::optional<QString> {
                                       // size() counts UTF-16 units: seven are refused, eight
                                       // pass, and a character outside the basic plane counts as
                                       // two.
                                       if (text.size() < kMinLength) {
                                           return QStringLiteral("Use at least 8 characters");
                                       }
                                       return std::nullopt;
                                   }},
                                  this)),
      m_confirm(new TextField({.label = QStringLiteral("Confirm password"),
                               .hint = QString(),
                               .leadingIcon = QIcon(),
                               .hidden = true,
                               .check = [this](const QString& text) -> std::optional<QString> {
                                   // The first field is read when the check runs, not when it is
                                   // created, so the comparison uses the text as it is then.
                                   if (text != m_newPassword->text()) {
                                       return QStringLiteral("Passwords do not match");
                                   }
                                   return std::nullopt;
                               }},
                              this)),
      m_cancel(addSecondaryAction(QStringLiteral("Cancel"))),
      m_update(new QPushButton(QStringLiteral("Update"))) {
    addField(m_newPassword);
    addField(m_confirm);
    addPrimaryAction(m_update);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button was created without a parent; addPrimaryAction() above gave it one, so the dialog
    // owns it.
    connect(m_update, &QPushButton::clicked, this, [this] { update(); });
    fitHeight();
}

void ChangePasswordDialog::update() {
    // Both results are taken before they are combined. Calling validate() inside the && would skip
    // the confirmation whenever the first field fails.
    const bool newValid = m_newPassword->validate();
    const bool confirmValid = m_confirm->validate();
    fitHeight();
    if (newValid && confirmValid) {
        accept();
    }
}

QCoro::Task<std::optional<QString>> ChangePasswordDialog::ask() {
    // open() returns at once, so the event loop keeps running while the coroutine waits.
    open();
    const int result = co_await whileAlive(this, dialogEnd(this));
    // Anything but acceptance gives no password, including closing the dialog with Escape, which
    // QDialog treats as a rejection.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return m_newPassword->text();
}

}  // namespace zelmo
