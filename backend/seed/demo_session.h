#pragma once

#include "seed_http.h"

#include "base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace zelmo::seed {

// Where the demo accounts sign in: the gateway, the application's key and backend/run's accounts file
// (their e-mail addresses and passwords).
struct DemoLogin {
    QUrl backend;
    QByteArray anonKey;
    QString accountsFile;
};

// A demo account signed in through the gateway, for what the seed does as that person where a function
// of the gateway is the only writer or the telephony provider takes part. The password is read from
// the accounts file for the sign-in and kept nowhere. Failures throw std::runtime_error.
class DemoSession {
public:
    DemoSession(SeedHttp& http, DemoLogin login) : m_http(http), m_login(std::move(login)) {}

    // Signs in the account `email` of the accounts file.
    QCoro::Task<> signIn(QString email);
    const QString& userId() const { return m_userId; }

    // Runs the function `name` with `body`; its JSON answer.
    QCoro::Task<Json> call(QString name, Json body);
    // Stores `bytes` as `path` in `bucket`, never over an object already there.
    QCoro::Task<> upload(QString bucket, QString path, QByteArray contentType, QByteArray bytes);

private:
    QUrl address(const QString& path) const;
    SeedHttp::Headers headers(const QByteArray& contentType) const;

    SeedHttp& m_http;
    DemoLogin m_login;
    QString m_userId;
    QByteArray m_token;
};

}  // namespace zelmo::seed
