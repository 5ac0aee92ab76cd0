#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "create-member": a super admin creates a member's account (name, e-mail, password), under the same
// rules and audit as any other account made by user administration.
class CreateMemberFunction final : public EdgeFunction {
public:
    explicit CreateMemberFunction(PgConnection& db) : m_db(db) {}

    QString name() const override { return QStringLiteral("create-member"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_db;
};

}  // namespace zelmo::gateway
