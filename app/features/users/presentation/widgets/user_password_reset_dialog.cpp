/*
 * Fills an ActionDialog with a muted, wrapping notice and, below it, the widget holding the new
 * password. The password is made by the caller and only displayed here; setting it is left to the
 * code that opens the dialog.
 */
#include "features/users/presentation/widgets/user_password_reset_dialog.h"

#include "features/users/presentation/widgets/copyable_secret.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

UserPasswordResetDialog::UserPasswordResetDialog(const QString& fullName, const QString& password, QWidget* parent)
    : ActionDialog(QStringLiteral("Reset password"), QStringLiteral("Cancel"), QStringLiteral("Reset password"), parent),
      m_secret(new CopyableSecret(password)) {
    setMinimumWidth(380);
    setMaximumWidth(480);
    auto* text = new PlainLabel(QStringLiteral("A new password will be set for ") + fullName +
                                QStringLiteral(". Copy it now -- it cannot be shown again."));
    text->setWordWrap(true);
    Typography::setMuted(text);
    body()->addWidget(text);
    // Created without a parent, the widget joins the dialog's widget tree here.
    body()->addWidget(m_secret);
}

}  // namespace zelmo
