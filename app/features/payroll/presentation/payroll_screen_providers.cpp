/*
 * Defines the shared choice of payroll run, empty until a run id is set.
 */
#include "features/payroll/presentation/payroll_screen_providers.h"

namespace zelmo {

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedRunProvider{
    "payrollSelectedRun", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

}  // namespace zelmo
