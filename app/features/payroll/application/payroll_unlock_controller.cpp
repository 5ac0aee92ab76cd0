#include "features/payroll/application/payroll_unlock_controller.h"

namespace zelmo {

PayrollUnlockState PayrollUnlockController::build(state::Ref&) {
    return {};
}

}  // namespace zelmo
