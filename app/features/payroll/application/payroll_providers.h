#pragma once

#include "features/payroll/data/payroll_repository.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Payroll's data. Nothing here follows the database revision: the payroll screens invalidate what
// they changed, and "Try again"/"Refresh" what they show. The payslips also read again for another
// signed-in user, so no list outlives the session that read it. Never disposed.
extern const state::Provider<std::shared_ptr<PayrollRepository>> payrollRepositoryProvider;
// The signed-in user's id alone (none when signed out), so that a reload of the same user's profile
// reads nothing again.
extern const state::Provider<std::optional<QString>> payrollUserIdProvider;
extern const state::FutureProvider<std::vector<PayPeriodOption>> payPeriodOptionsProvider;
extern const state::FutureProvider<std::vector<PayrollRun>> payrollRunsProvider;
extern const state::FutureProviderFamily<std::vector<PayrollItem>, QString> payrollItemsProvider;
extern const state::FutureProvider<std::vector<PayrollItem>> myPayslipsProvider;
extern const state::FutureProvider<std::vector<PayableUser>> payableUsersProvider;

}  // namespace zelmo
