#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"
#include "users/sip_credentials.h"

namespace zelmo::gateway {

// "create-user": a super admin creates, updates, (de)activates, resets the password of or deletes an
// account ("action": "create", "update", "set_active", "reset_password", "delete"). Taking an
// account's access away also deletes its softphone credential at the provider first, so a refused
// or failed action leaves everything as it was.
class CreateUserFunction final : public EdgeFunction {
public:
    CreateUserFunction(PgConnection& db, SipCredentials& credentials) : m_db(db), m_credentials(credentials) {}

    QString name() const override { return QStringLiteral("create-user"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_db;
    SipCredentials& m_credentials;
};

}  // namespace zelmo::gateway
