#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"

namespace zelmo::gateway {

// One request's transaction: switches to the identity's role and publishes its claims as
// request.jwt.claims, so row-level security decides what the statements see. Rolls back unless
// committed.
class Transaction {
public:
    Transaction(PgConnection& connection, const Identity& identity, bool readOnly,
                const QString& method = {}, const QString& path = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    PgResult exec(const QString& sql, const SqlParams& params = {}) { return m_connection.exec(sql, params); }
    // Publishes the caller's network address and user agent (request.client.address and
    // request.client.user_agent), which audit entries record.
    void describeClient(const QString& address, const QByteArray& userAgent);
    void commit();

private:
    PgConnection& m_connection;
    bool m_open = false;
};

}  // namespace zelmo::gateway
