#pragma once

#include "features/payroll/domain/payroll_verification.h"

#include "base/json.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// The payroll passcode's backend calls: whether the signed-in user has one ("payroll_security") and
// the four passcode functions. The passcode is only ever compared by the backend. Every failure leaves
// as an AppFailure; a function's {"error": text}, in a reply or in an error status's body, becomes
// that text. Callers trim addresses and codes; passcodes go as typed.
class PayrollSecurityRepository {
public:
    explicit PayrollSecurityRepository(supabase::SupabaseClient& client) : m_client(client) {}

    // False without a signed-in user, without asking the backend.
    QCoro::Task<bool> hasPasscode() const;
    QCoro::Task<PayrollVerification> verify(QString passcode) const;
    QCoro::Task<Json> sendRecoveryEmailCode(QString email) const;
    QCoro::Task<Json> confirmRecoveryEmailCode(QString code) const;
    QCoro::Task<Json> setPasscode(QString passcode) const;
    QCoro::Task<Json> requestRecovery(QString email) const;
    QCoro::Task<Json> resetWithCode(QString code, QString passcode) const;

private:
    QCoro::Task<Json> _invoke(QString name, Json body) const;

    supabase::SupabaseClient& m_client;
};

}  // namespace zelmo
