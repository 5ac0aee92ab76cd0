#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"
#include "secrets/secret_store.h"

namespace zelmo::gateway {

// "secrets-status": which server secrets are configured (flags only, never values). It also brings
// the backend-owned flags of the settings rows in line with the secret files: "password_set" of
// smtp_settings and, where that table exists, the key flags of telnyx_settings.
class SecretsStatusFunction final : public EdgeFunction {
public:
    SecretsStatusFunction(PgConnection& connection, const SecretStore& secrets)
        : m_connection(connection), m_secrets(secrets) {}

    QString name() const override { return QStringLiteral("secrets-status"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    HttpReply refresh();

    PgConnection& m_connection;
    const SecretStore& m_secrets;
};

}  // namespace zelmo::gateway
