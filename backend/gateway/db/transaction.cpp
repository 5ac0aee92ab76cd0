/*
 * Wraps a PgConnection in begin and commit or rollback, with the caller's role and request details
 * set for that span alone. The constructor opens the transaction, describeClient() and the
 * statements follow, and commit() ends it; without a commit the destructor rolls back. The
 * settings are local to the transaction, so the next one on the connection does not inherit them.
 */
#include "db/transaction.h"

#include "db/db_error.h"

#include <QStringList>

namespace zelmo::gateway {

Transaction::Transaction(PgConnection& connection, const Identity& identity, bool readOnly,
                         const QString& method, const QString& path)
    : m_connection(connection) {
    // The role comes from a verified token, and only the three request roles are ever switched to.
    static const QStringList roles{QStringLiteral("anon"), QStringLiteral("authenticated"),
                                   QStringLiteral("service_role")};
    // Checked before begin, so a refused role leaves no transaction open.
    if (!roles.contains(identity.role)) {
        throw DbError(QStringLiteral("42501"), QStringLiteral("Not an allowed role."));
    }
    m_connection.exec(readOnly ? QStringLiteral("begin read only") : QStringLiteral("begin"));
    m_open = true;
    SqlParams params;
    const QString role = params.add(identity.role);
    const QString claims = params.add(QString::fromStdString(identity.claims.dump()));
    // Without a string "sub" claim this binds an empty string, not NULL.
    const QString sub = params.add(identity.userId());
    const QString methodParam = params.add(method);
    const QString pathParam = params.add(path);
    // The %n become the $n placeholders, so the values travel as parameters, which a plain SET
    // could not take. The final true limits each setting to this transaction.
    m_connection.exec(QStringLiteral("select set_config('role', %1, true), set_config('request.jwt.claims', %2, true), "
                                     "set_config('request.jwt.claim.sub', %3, true), "
                                     "set_config('request.method', %4, true), set_config('request.path', %5, true)")
                          .arg(role, claims, sub, methodParam, pathParam),
                      params);
}

Transaction::~Transaction() {
    if (m_open) {
        try {
            // An exception must not leave a destructor, hence the catch.
            m_connection.exec(QStringLiteral("rollback"));
        } catch (const DbError&) {
            // The connection is reset before its next use anyway.
        }
    }
}

void Transaction::describeClient(const QString& address, const QByteArray& userAgent) {
    SqlParams params;
    const QString addressParam = params.add(address);
    const QString agentParam = params.add(QString::fromUtf8(userAgent));
    m_connection.exec(QStringLiteral("select set_config('request.client.address', %1, true), "
                                     "set_config('request.client.user_agent', %2, true)")
                          .arg(addressParam, agentParam),
                      params);
}

void Transaction::commit() {
    m_connection.exec(QStringLiteral("commit"));
    // Reached only when commit did not throw; otherwise the destructor still sends rollback.
    m_open = false;
}

}  // namespace zelmo::gateway
