/*
 * Checks the new passcode against the shared rules, then has the store match the code and replace
 * the passcode in one call.
 */
#include "payroll/payroll_passcode_reset_function.h"

#include "payroll/passcode_request.h"

#include <passcode/passcode_rules.h>

namespace zelmo::gateway {

QCoro::Task<HttpReply> PayrollPasscodeResetFunction::invoke(FunctionCall call) {
    co_return reset(call);
}

HttpReply PayrollPasscodeResetFunction::reset(const FunctionCall& call) {
    const QString passcode = PasscodeRequest::text(call.body, "passcode");
    // Checked before the store is called, so a refused passcode neither uses up the code nor
    // counts a try against it.
    if (const auto refusal = PasscodeRules::refusal(passcode)) {
        return error(400, "weak_passcode", *refusal);
    }
    if (!m_store.reset(call.identity.userId(), PasscodeRequest::text(call.body, "code").trimmed(), passcode)) {
        return error(400, "invalid_code", QStringLiteral("That code is invalid or has expired."));
    }
    return HttpReply::json(200, Json{{"message", "Your payroll passcode has been changed."}});
}

}  // namespace zelmo::gateway
