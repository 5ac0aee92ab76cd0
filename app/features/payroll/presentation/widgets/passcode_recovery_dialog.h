#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QPushButton;

namespace zelmo {

class TextField;

// "Recover payroll access": asks for the recovery address and has a one-time code mailed to it, then
// takes the code and a new passcode. The backend answers alike for any address and judges the new
// passcode; refusals show in red under the fields.
class PasscodeRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    PasscodeRecoveryDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    QCoro::Task<> proceed();

    TextField* emailField() const { return m_email; }
    TextField* codeField() const { return m_code; }
    TextField* passcodeField() const { return m_passcode; }
    QPushButton* proceedButton() const { return m_proceed; }
    QLabel* errorLabel() const { return m_error; }
    bool codeSent() const { return m_codeSent; }

private:
    void showStage();
    // The code request before a code was sent, the reset after.
    QCoro::Task<> request();
    void setBusy(bool busy);

    state::ProviderContainer& m_container;
    QLabel* m_explanation;
    TextField* m_email;
    TextField* m_code;
    TextField* m_passcode;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_proceed;
    bool m_codeSent = false;
};

}  // namespace zelmo
