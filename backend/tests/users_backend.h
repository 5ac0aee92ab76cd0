#pragma once

#include "backend_client.h"
#include "softphone_backend.h"

namespace zelmo::backend_tests {

// User administration on the running backend and its telephony stand-in: accounts made through
// "create-user" by the seeded super admin, on a credential connection the stand-in knows.
class UsersBackend {
public:
    static constexpr const char* kConnection = "conn-users-tests";

    // Points the settings row at the test connection; the destructor puts the row's connection back.
    UsersBackend();
    ~UsersBackend();
    UsersBackend(const UsersBackend&) = delete;
    UsersBackend& operator=(const UsersBackend&) = delete;

    // "create-user" or "provision-sip-credential" as the seeded account of `role`.
    Reply manage(const Json& body, const QString& role = QStringLiteral("super_admin"));
    Reply credential(const char* action, const QString& userId, const QString& role = QStringLiteral("super_admin"));
    // A new active agent (its id), with a fresh e-mail and extension; the password is `password`.
    QString createAgent(const QString& password = QStringLiteral("Initial-pass-1"));
    QString emailOf(const QString& userId) const;
    Reply signIn(const QString& email, const QString& password) const;
    // The stand-in's credentials ({"<id>": {...}}) and a request to its API with the account key.
    Json providerCredentials() const;
    Reply provider(const QByteArray& method, const QString& path, const Json& body = nullptr) const;
    void scriptFailure(const QString& path, Json failure) const;
    Json profile(const QString& userId) const { return m_backend.row(QStringLiteral("select * from profiles where id = '%1'").arg(userId)); }
    QList<QStringList> sql(const QString& statement) const { return m_client.sql(statement); }
    QString userId(const QString& role) { return m_backend.userId(role); }

private:
    BackendClient m_client;
    SoftphoneBackend m_backend{m_client};
    QStringList m_connectionBefore;  // the row's connection id as found: one cell, empty for null
};

}  // namespace zelmo::backend_tests
