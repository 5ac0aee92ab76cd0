/*
 * Implements the passcode writes as session jobs. Each constructor hands the container, the
 * reporter and a description of the work to the base and keeps the user's input in members. run()
 * then reads the repository from the container and awaits its calls through step(). Only creation
 * also reports success and invalidates a provider; the other three end with their last call.
 */
#include "features/payroll/application/passcode_jobs.h"

#include "features/payroll/application/payroll_security_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

RecoveryCodeSend::RecoveryCodeSend(state::ProviderContainer& container, ActionReporter reporter, QString email)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending the verification code")), m_email(std::move(email)) {}

QCoro::Task<> RecoveryCodeSend::run() {
    // The shared pointer lives in the coroutine's frame, so the repository stays alive across the
    // wait. The other jobs do the same.
    const std::shared_ptr<PayrollSecurityRepository> repository = container().read(payrollSecurityRepositoryProvider);
    co_await step(repository->sendRecoveryEmailCode(m_email));
}

PasscodeCreation::PasscodeCreation(state::ProviderContainer& container, ActionReporter reporter, QString code, QString passcode)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Creating the payroll passcode")), m_code(std::move(code)),
      m_passcode(std::move(passcode)) {}

QCoro::Task<> PasscodeCreation::run() {
    const std::shared_ptr<PayrollSecurityRepository> repository = container().read(payrollSecurityRepositoryProvider);
    // The code has to be confirmed before the passcode is set. If this step throws, no passcode is
    // sent, no success is reported and the gate is not read again.
    co_await step(repository->confirmRecoveryEmailCode(m_code));
    co_await step(repository->setPasscode(m_passcode));
    // Said before the gate is read again: its answer replaces the card.
    reporter().succeeded(QStringLiteral("Payroll passcode created. Enter it to continue."));
    container().invalidate(payrollPasscodeExistsProvider);
}

PasscodeRecoveryRequest::PasscodeRecoveryRequest(state::ProviderContainer& container, ActionReporter reporter, QString email)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Requesting a passcode recovery code")), m_email(std::move(email)) {}

QCoro::Task<> PasscodeRecoveryRequest::run() {
    const std::shared_ptr<PayrollSecurityRepository> repository = container().read(payrollSecurityRepositoryProvider);
    co_await step(repository->requestRecovery(m_email));
}

PasscodeReset::PasscodeReset(state::ProviderContainer& container, ActionReporter reporter, QString code, QString passcode)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Resetting the payroll passcode")), m_code(std::move(code)),
      m_passcode(std::move(passcode)) {}

// Code and new passcode go to the repository in a single call, unlike creation, which confirms the
// code in a step of its own.
QCoro::Task<> PasscodeReset::run() {
    const std::shared_ptr<PayrollSecurityRepository> repository = container().read(payrollSecurityRepositoryProvider);
    co_await step(repository->resetWithCode(m_code, m_passcode));
}

}  // namespace zelmo
