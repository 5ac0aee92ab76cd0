#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "secrets-status": which server secrets are configured (flags only, never values).
class SecretsStatusFunction final : public EdgeFunction {
public:
    explicit SecretsStatusFunction(PgConnection& connection) : m_connection(connection) {}

    QString name() const override { return QStringLiteral("secrets-status"); }
    bool requiresUser() const override { return true; }
    HttpReply invoke(const FunctionCall& call) override;

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
