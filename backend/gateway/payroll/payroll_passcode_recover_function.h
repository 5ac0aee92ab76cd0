#pragma once

#include "functions/edge_function.h"
#include "payroll/passcode_mail.h"
#include "payroll/passcode_store.h"

namespace zelmo::gateway {

// "payroll-passcode-recover": mails a reset code, but only to the caller's confirmed recovery address.
// The reply is the same for any address and does not wait for the mail, so it tells nothing about
// which address is on file.
class PayrollPasscodeRecoverFunction final : public EdgeFunction {
public:
    PayrollPasscodeRecoverFunction(PasscodeStore& store, PasscodeMail& mail) : m_store(store), m_mail(mail) {}

    QString name() const override { return QStringLiteral("payroll-passcode-recover"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    QCoro::Task<> deliver(QString email, PasscodeStore::IssuedCode issued);

    PasscodeStore& m_store;
    PasscodeMail& m_mail;
};

}  // namespace zelmo::gateway
