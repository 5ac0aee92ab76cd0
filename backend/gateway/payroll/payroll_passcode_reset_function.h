#pragma once

#include "functions/edge_function.h"
#include "payroll/passcode_store.h"

namespace zelmo::gateway {

// "payroll-passcode-reset": replaces the caller's passcode with a mailed recovery code, under the same
// rules as a new one, and lifts any lock-out.
class PayrollPasscodeResetFunction final : public EdgeFunction {
public:
    explicit PayrollPasscodeResetFunction(PasscodeStore& store) : m_store(store) {}

    QString name() const override { return QStringLiteral("payroll-passcode-reset"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    HttpReply reset(const FunctionCall& call);

    PasscodeStore& m_store;
};

}  // namespace zelmo::gateway
