#pragma once

#include "features/payroll/data/payroll_security_repository.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>

namespace zelmo {

extern const state::Provider<std::shared_ptr<PayrollSecurityRepository>> payrollSecurityRepositoryProvider;

// Whether the signed-in user has a payroll passcode; read again for another user, and invalidated by
// the gate after it creates one. Never disposed.
extern const state::FutureProvider<bool> payrollPasscodeExistsProvider;

}  // namespace zelmo
