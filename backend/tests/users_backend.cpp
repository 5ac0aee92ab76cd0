#include "users_backend.h"

#include "scoped_secret.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace zelmo::backend_tests {

UsersBackend::UsersBackend() {
    // Must run before the update below, which overwrites the value being saved. Null is read as an
    // empty cell.
    m_connectionBefore = m_client.sql(QStringLiteral("select coalesce(connection_id, '') from telnyx_settings")).value(0);
    provider("PATCH", QStringLiteral("/provider/account"),
             {{"credential_connections", {{kConnection, {{"connection_name", "Softphones"}}}}}});
    m_client.sql(QStringLiteral("update telnyx_settings set connection_id = '%1'").arg(QLatin1String(kConnection)));
}

UsersBackend::~UsersBackend() {
    // nullif turns the empty cell back into null, the reverse of the coalesce in the constructor.
    m_client.sql(QStringLiteral("update telnyx_settings set connection_id = nullif('%1', '')").arg(m_connectionBefore.value(0)));
}

Reply UsersBackend::manage(const Json& body, const QString& role) {
    return m_backend.invoke("create-user", body, role);
}

Reply UsersBackend::credential(const char* action, const QString& userId, const QString& role) {
    return m_backend.invoke("provision-sip-credential", {{"action", action}, {"user_id", userId.toStdString()}}, role);
}

// The upper bound is exclusive, so extensions run from 100000 to 999999, six digits each. If
// creation is refused the reply has no user_id and the result is empty, so callers check for that.
QString UsersBackend::createAgent(const QString& password) {
    const QString tag = SoftphoneBackend::newUuid().left(8);
    const Reply reply = manage({{"action", "create"},
                                {"full_name", "Test Agent " + tag.toStdString()},
                                {"email", "user-" + tag.toStdString() + "@zelmo.test"},
                                {"password", password.toStdString()},
                                {"role", "agent"},
                                {"extension", std::to_string(QRandomGenerator::global()->bounded(100000, 1000000))},
                                {"is_active", true}});
    return QString::fromStdString(reply.json().value("user_id", std::string()));
}

QString UsersBackend::emailOf(const QString& userId) const {
    return m_client.sql(QStringLiteral("select email from profiles where id = '%1'").arg(userId)).value(0).value(0);
}

Reply UsersBackend::signIn(const QString& email, const QString& password) const {
    const Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    return m_client.send("POST", QStringLiteral("/auth/v1/token?grant_type=password"), QByteArray::fromStdString(body.dump()));
}

// A null body sends no content at all, while Json::object() sends "{}". The key is read from its
// file at each call, and trimming drops a trailing newline that would spoil the header.
Reply UsersBackend::provider(const QByteArray& method, const QString& path, const Json& body) const {
    QFile key(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
    key.open(QIODevice::ReadOnly);
    // A separate client, so that changing its address leaves m_client pointing at the backend.
    BackendClient standIn;
    standIn.url = qEnvironmentVariable("ZELMO_PROVIDER_URL");
    return standIn.send(method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), {},
                        key.readAll().trimmed());
}

Json UsersBackend::providerCredentials() const {
    return provider("GET", QStringLiteral("/provider/state")).json()["data"]["account"].value("credentials", Json::object());
}

// `failure` is taken by value because the path and count are added to it. A count of 1 limits the
// script to one request, so later calls in the same test are answered normally.
void UsersBackend::scriptFailure(const QString& path, Json failure) const {
    failure["path"] = path.toStdString();
    failure["count"] = 1;
    provider("POST", QStringLiteral("/provider/failures"), failure);
}

}  // namespace zelmo::backend_tests
