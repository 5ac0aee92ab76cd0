#include "features/payroll/application/payroll_unlock_controller.h"

#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "shared/providers/ui_clock_provider.h"

#include <chrono>

namespace zelmo {

PayrollUnlockState PayrollUnlockController::build(state::Ref& ref) {
    ref.listen(sessionControllerProvider, [this](const SessionState& session) {
        if (!session.isActive()) {
            lock();
        }
    });
    ref.onDispose([this] { m_expiry.reset(); });
    return {};
}

QCoro::Task<> PayrollUnlockController::unlock(QString passcode) {
    const auto alive = keepAlive();
    const std::shared_ptr<PayrollSecurityRepository> repository = ref().read(payrollSecurityRepositoryProvider);
    Clock* clock = ref().read(uiClockProvider);
    QCoro::Task<PayrollVerification> verifying = repository->verify(std::move(passcode));
    const PayrollVerification granted = co_await std::move(verifying);
    if (!isMounted()) {
        co_return;
    }
    const QDateTime now = clock->now();
    setState(PayrollUnlockState(granted.token, granted.expiresAt, now));
    m_expiry.reset();
    // An expiry already past arms nothing: the state reads as locked by itself.
    const qint64 left = now.msecsTo(granted.expiresAt);
    if (left >= 0) {
        m_expiry = clock->singleShot(std::chrono::milliseconds(left), [this] { lock(); });
    }
}

void PayrollUnlockController::lock() {
    m_expiry.reset();
    setState({});
}

}  // namespace zelmo
