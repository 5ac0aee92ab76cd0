#pragma once

#include "features/auth/presentation/widgets/form_dialog.h"

#include "state/provider_container.h"

#include <QCoroTask>

class QPushButton;

namespace zelmo {

class BusyButton;
class TextField;

// "Forgot Password?": resets a password with a six-digit code sent by e-mail. First the address,
// then the code and the new password twice. Closes itself on success or on "Cancel".
class ResetPasswordDialog : public FormDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    enum class Step { sendCode, enterCode };

    ResetPasswordDialog(state::ProviderContainer& container, const QString& email, QWidget* parent = nullptr);

    // The primary action of the current step ("Send code" or "Set new password").
    QCoro::Task<> next();

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    TextField* emailField() const { return m_email; }
    TextField* codeField() const { return m_code; }
    TextField* newPasswordField() const { return m_newPassword; }
    TextField* confirmField() const { return m_confirm; }
    BusyButton* primaryButton() const { return m_primary; }
    QPushButton* anotherEmailButton() const { return m_anotherEmail; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStep(Step step);
    void setBusy(bool busy);

    state::ProviderContainer& m_container;
    Step m_step = Step::sendCode;
    bool m_busy = false;
    TextField* m_email;
    TextField* m_code;
    TextField* m_newPassword;
    TextField* m_confirm;
    QPushButton* m_anotherEmail;
    QPushButton* m_cancel;
    BusyButton* m_primary;
};

}  // namespace zelmo
