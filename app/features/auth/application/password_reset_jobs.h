#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// Resetting a forgotten password from the sign-in page, with a code sent by e-mail.

// Mails the code; gives the text to show the user.
class PasswordResetCodeSend final : public SessionJobOf<QString> {
public:
    PasswordResetCodeSend(state::ProviderContainer& container, ActionReporter reporter, QString email);

private:
    QCoro::Task<QString> run() override;

    QString m_email;
};

// Sets the new password with the mailed code.
class PasswordResetConfirm final : public SessionJobOf<void> {
public:
    PasswordResetConfirm(state::ProviderContainer& container, ActionReporter reporter, QString code, QString email, QString password);

private:
    QCoro::Task<> run() override;

    QString m_code;
    QString m_email;
    QString m_password;
};

}  // namespace zelmo
