#pragma once

#include "features/payroll/domain/payroll_unlock_state.h"

#include "base/timer.h"
#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// Holds the payroll unlock that the router follows, in memory only. A verified passcode unlocks until
// the backend's expiry: one timer on the UI clock (the clock the router's guard reads) locks again
// then. "Lock now", and the session leaving the active state (signed out, restoring) or passing to
// another user, lock at once; a reload of the signed-in profile does not. An unlock belongs to the
// session that asked for it: a check still under way when that session ends unlocks nothing.
class PayrollUnlockController : public state::Notifier<PayrollUnlockState> {
public:
    PayrollUnlockState build(state::Ref& ref) override;

    // Verifies the passcode with the backend; its failure reaches the caller and changes nothing.
    QCoro::Task<> unlock(QString passcode);
    void lock();

private:
    std::unique_ptr<Timer> m_expiry;
    // Counts the sessions seen: it moves on whenever the session that was active ends.
    quint64 m_session = 0;
    std::optional<QString> m_sessionUser;
};

inline const state::NotifierProvider<PayrollUnlockController> payrollUnlockProvider{"payrollUnlock"};

}  // namespace zelmo
