#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// The payroll passcode's writes: each sends a code or changes the signed-in user's passcode.

// Mails a code to the recovery address chosen while creating the first passcode.
class RecoveryCodeSend final : public SessionJobOf<void> {
public:
    RecoveryCodeSend(state::ProviderContainer& container, ActionReporter reporter, QString email);

private:
    QCoro::Task<> run() override;

    QString m_email;
};

// Confirms the mailed code, sets the passcode, says so (on the card, or on the window once it has gone),
// then reads the gate's answer again, which replaces the card.
class PasscodeCreation final : public SessionJobOf<void> {
public:
    PasscodeCreation(state::ProviderContainer& container, ActionReporter reporter, QString code, QString passcode);

private:
    QCoro::Task<> run() override;

    QString m_code;
    QString m_passcode;
};

// Asks for a one-time code to the recovery address on file (the backend answers alike for any address).
class PasscodeRecoveryRequest final : public SessionJobOf<void> {
public:
    PasscodeRecoveryRequest(state::ProviderContainer& container, ActionReporter reporter, QString email);

private:
    QCoro::Task<> run() override;

    QString m_email;
};

// Sets a new passcode with the recovery code.
class PasscodeReset final : public SessionJobOf<void> {
public:
    PasscodeReset(state::ProviderContainer& container, ActionReporter reporter, QString code, QString passcode);

private:
    QCoro::Task<> run() override;

    QString m_code;
    QString m_passcode;
};

}  // namespace zelmo
