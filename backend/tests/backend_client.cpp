/*
 * Gives the tests HTTP access to a gateway and direct SQL access to its database. The constructor
 * reads addresses, keys and accounts from the environment; start then builds and sends a request,
 * awaitReply turns the finished reply into a plain Reply, and send joins the two. Sign-in helpers
 * build on send with the seeded accounts, while sql goes around the gateway through libpq.
 */
#include "backend_client.h"

#include <testing/event_loop.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <libpq-fe.h>

namespace zelmo::backend_tests {

// Looks only at the address and the accounts file; the keys and the database setting may still be
// empty.
bool BackendClient::configured() {
    return !qEnvironmentVariableIsEmpty("ZELMO_BACKEND_URL") && !qEnvironmentVariableIsEmpty("ZELMO_BACKEND_ACCOUNTS");
}

Reply awaitReply(QNetworkReply* reply) {
    zelmo::testing::pumpUntil([reply] { return reply->isFinished(); }, 20000);
    Reply result;
    // A request that got no HTTP answer, through a timeout or a refused connection, has no such
    // attribute, so its status reads as 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        result.headers[name.toLower()] = value;
    }
    // The caller must not use the pointer after this call.
    reply->deleteLater();
    return result;
}

BackendClient::BackendClient()
    : url(qEnvironmentVariable("ZELMO_BACKEND_URL")), anonKey(qgetenv("ZELMO_BACKEND_ANON_KEY")),
      serviceKey(qgetenv("ZELMO_BACKEND_SERVICE_KEY")), db(qEnvironmentVariable("ZELMO_BACKEND_DB")) {
    QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
    // Without a readable file m_accounts stays null, and email and password then return empty
    // strings. Parsing is told not to throw on bad JSON.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        m_accounts = Json::parse(text.begin(), text.end(), nullptr, false);
    }
}

Reply BackendClient::send(const QByteArray& method, const QString& path, const QByteArray& body, const Headers& headers,
                          const QByteArray& bearer) const {
    return awaitReply(start(method, path, body, headers, bearer));
}

QNetworkReply* BackendClient::start(const QByteArray& method, const QString& path, const QByteArray& body,
                                    const Headers& headers, const QByteArray& bearer) const {
    // Shared by all clients and created on first use, so an application object must exist by then
    // and calls must stay on that one thread.
    static QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url + path));
    request.setRawHeader("apikey", anonKey);
    request.setRawHeader("Content-Type", "application/json");
    if (!bearer.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + bearer);
    }
    // Set last so that a caller can override the defaults above.
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return manager.sendCustomRequest(request, method, body);
}

QString BackendClient::authenticatorDb() const {
    QString conninfo = db;
    // Depends on this exact spelling; a connection string without "user=zelmo" comes back
    // unchanged.
    conninfo.replace(QStringLiteral("user=zelmo"), QStringLiteral("user=authenticator"));
    return conninfo;
}

QString BackendClient::email(const QString& role) const {
    for (const Json& account : m_accounts) {
        if (account["role"] == role.toStdString()) {
            return QString::fromStdString(account["email"].get<std::string>());
        }
    }
    return {};
}

QString BackendClient::password(const QString& role) const {
    for (const Json& account : m_accounts) {
        if (account["role"] == role.toStdString()) {
            return QString::fromStdString(account["password"].get<std::string>());
        }
    }
    return {};
}

Json BackendClient::signIn(const QString& role) const {
    const Json body{{"email", email(role).toStdString()}, {"password", password(role).toStdString()}};
    return send("POST", QStringLiteral("/auth/v1/token?grant_type=password"), QByteArray::fromStdString(body.dump()))
        .json();
}

// An error object has no access_token and so gives an empty token.
QByteArray BackendClient::token(const QString& role) const {
    return QByteArray::fromStdString(signIn(role).value("access_token", std::string()));
}

// Opens a connection for each call, so a statement is committed by the time this returns. Values
// come back as text, and SQL NULL reads as an empty string.
QList<QStringList> BackendClient::sql(const QString& statement) const {
    QList<QStringList> rows;
    PGconn* conn = PQconnectdb(db.toUtf8().constData());
    PGresult* result = PQexec(conn, statement.toUtf8().constData());
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c) {
            row << QString::fromUtf8(PQgetvalue(result, r, c));
        }
        rows << row;
    }
    PQclear(result);
    PQfinish(conn);
    return rows;
}

}  // namespace zelmo::backend_tests
