/*
 * Confirms the code, stores the passcode, calls back and then invalidates the gate's provider,
 * strictly in that order.
 */
#include "features/payroll/application/passcode_creation.h"

#include "features/payroll/application/payroll_security_providers.h"

#include <memory>

namespace zelmo {

QCoro::Task<> PasscodeCreation::run(state::ProviderContainer& container, QString code, QString passcode,
                                    std::function<void()> saved) {
    const std::shared_ptr<PayrollSecurityRepository> repository = container.read(payrollSecurityRepositoryProvider);
    QCoro::Task<Json> confirming = repository->confirmRecoveryEmailCode(code);
    // An exception here or from the next step leaves the coroutine at once, so neither `saved` nor
    // the invalidation runs.
    co_await std::move(confirming);
    QCoro::Task<Json> saving = repository->setPasscode(passcode);
    co_await std::move(saving);
    // An empty callback is allowed; calling one unchecked would throw.
    if (saved) {
        saved();
    }
    container.invalidate(payrollPasscodeExistsProvider);
}

}  // namespace zelmo
