#pragma once

#include "features/payroll/domain/payroll_unlock_state.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"

namespace zelmo {

// Holds the payroll lock that the router follows. Payroll opens only through its passcode gate,
// which this build does not have yet, so the state stays locked.
class PayrollUnlockController : public state::Notifier<PayrollUnlockState> {
public:
    PayrollUnlockState build(state::Ref& ref) override;
};

inline const state::NotifierProvider<PayrollUnlockController> payrollUnlockProvider{"payrollUnlock"};

}  // namespace zelmo
