#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

class CopyableSecret;

// Asks to set a new password for an account, showing it once for copying.
class UserPasswordResetDialog : public ActionDialog {
    Q_OBJECT
public:
    UserPasswordResetDialog(const QString& fullName, const QString& password, QWidget* parent = nullptr);

    CopyableSecret* secret() const { return m_secret; }

private:
    CopyableSecret* m_secret;
};

}  // namespace zelmo
