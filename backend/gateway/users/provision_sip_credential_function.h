#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"
#include "users/sip_credentials.h"

namespace zelmo::gateway {

// "provision-sip-credential": a super admin gives an active account a new softphone credential on
// the settings' credential connection ("provision"; an earlier one is deleted first) or takes it
// away ("revoke"). The profile never names a credential the provider no longer has: it is cleared as
// soon as the provider has deleted the old one, and names the new one only once it exists.
class ProvisionSipCredentialFunction final : public EdgeFunction {
public:
    ProvisionSipCredentialFunction(PgConnection& db, SipCredentials& credentials) : m_db(db), m_credentials(credentials) {}

    QString name() const override { return QStringLiteral("provision-sip-credential"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_db;
    SipCredentials& m_credentials;
};

}  // namespace zelmo::gateway
