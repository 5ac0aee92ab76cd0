#include "features/payroll/application/payroll_unlock_controller.h"

#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "shared/providers/ui_clock_provider.h"

#include <chrono>

namespace zelmo {
namespace {

// The signed-in user, or none outside an active session.
std::optional<QString> activeUser(const SessionState& session) {
    const std::optional<Profile> profile = session.profile();
    return session.isActive() && profile ? std::optional(profile->id()) : std::nullopt;
}

}  // namespace

PayrollUnlockState PayrollUnlockController::build(state::Ref& ref) {
    m_sessionUser = activeUser(ref.read(sessionControllerProvider));
    ref.listen(sessionControllerProvider, [this](const SessionState& session) {
        const std::optional<QString> user = activeUser(session);
        if (!user || user != m_sessionUser) {
            ++m_session;
            lock();
        }
        m_sessionUser = user;
    });
    ref.onDispose([this] { m_expiry.reset(); });
    return {};
}

QCoro::Task<> PayrollUnlockController::unlock(QString passcode) {
    const auto alive = keepAlive();
    const std::shared_ptr<PayrollSecurityRepository> repository = ref().read(payrollSecurityRepositoryProvider);
    Clock* clock = ref().read(uiClockProvider);
    const quint64 askedIn = m_session;
    QCoro::Task<PayrollVerification> verifying = repository->verify(std::move(passcode));
    const PayrollVerification granted = co_await std::move(verifying);
    // A check answered after its session ended unlocks nothing: not for whoever signs in next.
    if (!isMounted() || m_session != askedIn) {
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
