#pragma once

#include "functions/edge_function.h"
#include "payroll/passcode_mail.h"
#include "payroll/passcode_store.h"

namespace zelmo::gateway {

// "payroll-passcode-create": the first passcode, in three steps: mail a code to a recovery address,
// confirm it, then set the passcode (within 30 minutes of confirming). Every step refuses a user who
// already has a passcode, so an existing one is never replaced here.
class PayrollPasscodeCreateFunction final : public EdgeFunction {
public:
    PayrollPasscodeCreateFunction(PasscodeStore& store, PasscodeMail& mail) : m_store(store), m_mail(mail) {}

    QString name() const override { return QStringLiteral("payroll-passcode-create"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    QCoro::Task<HttpReply> sendCode(QString userId, Json body);
    HttpReply confirmCode(const QString& userId, const Json& body);
    HttpReply setPasscode(const QString& userId, const Json& body);

    PasscodeStore& m_store;
    PasscodeMail& m_mail;
};

}  // namespace zelmo::gateway
