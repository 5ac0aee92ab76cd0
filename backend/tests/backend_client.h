#pragma once

#include <base/json.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <string>

class QNetworkReply;

namespace zelmo::backend_tests {

struct Reply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // lower-case names

    Json json() const { return Json::parse(body.begin(), body.end(), nullptr, false); }
};

// A text member of a JSON object; "" when the value is no object or the member no text.
inline std::string text(const Json& object, const char* key) {
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Waits (pumping events, up to 20 s) for a request to finish, takes what it answered and deletes it.
Reply awaitReply(QNetworkReply* reply);

// Talks HTTP to the running gateway named by the ZELMO_BACKEND_* variables.
class BackendClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    BackendClient();
    static bool configured();

    Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {}, const Headers& headers = {},
               const QByteArray& bearer = {}) const;
    // The same request, sent without waiting for it; take its answer with awaitReply.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body = {},
                         const Headers& headers = {}, const QByteArray& bearer = {}) const;
    // Signs in the seeded account of `role` and returns the whole session reply.
    Json signIn(const QString& role) const;
    QByteArray token(const QString& role) const;
    QString email(const QString& role) const;
    QString password(const QString& role) const;
    // Runs SQL as the database owner (for test setup and reading rows a test checks).
    QList<QStringList> sql(const QString& statement) const;
    // `db` as the gateway's login role, for a gateway or service a test runs of its own.
    QString authenticatorDb() const;

    QString url;
    QByteArray anonKey;
    QByteArray serviceKey;
    QString db;

private:
    Json m_accounts;
};

}  // namespace zelmo::backend_tests
