#pragma once

#include "features/auth/presentation/widgets/form_dialog.h"

#include <QCoroTask>

#include <optional>

class QPushButton;

namespace zelmo {

class TextField;

// "Change password" on the profile page: the new password (at least 8 characters) and its
// confirmation. "Update" closes it only when both pass.
class ChangePasswordDialog : public FormDialog {
    Q_OBJECT
public:
    static constexpr int kMinLength = 8;

    explicit ChangePasswordDialog(QWidget* parent = nullptr);

    // Shows the dialog; completes with the new password after "Update", none after "Cancel".
    QCoro::Task<std::optional<QString>> ask();

    TextField* newPasswordField() const { return m_newPassword; }
    TextField* confirmField() const { return m_confirm; }
    QPushButton* updateButton() const { return m_update; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void update();

    TextField* m_newPassword;
    TextField* m_confirm;
    QPushButton* m_cancel;
    QPushButton* m_update;
};

}  // namespace zelmo
