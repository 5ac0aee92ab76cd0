/*
 * Signs in a demo account with a password looked up in the accounts file, then sends later
 * requests as that person. signIn has to finish before call or upload can act for the account,
 * because it stores the token that headers adds to each request built afterwards. Until then a
 * request carries only the application key. Answers are parsed without exceptions, so bad JSON
 * shows up as a value to test.
 */
#include "demo_session.h"

#include <QFile>
#include <QUrlQuery>

#include <stdexcept>

namespace zelmo::seed {
namespace {

// Matches the e-mail address exactly, including case, and the first match wins. Text that isn't
// valid JSON parses to a discarded value, which is not an array, so it ends in the same exception
// as an unknown address. A matching entry without a password gives an empty string instead of an
// exception.
QString passwordOf(const QString& accountsFile, const QString& email) {
    QFile file(accountsFile);
    if (accountsFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the demo accounts file is missing: ZELMO_BACKEND_ACCOUNTS must name backend/run's accounts.json");
    }
    const QByteArray text = file.readAll();
    const Json accounts = Json::parse(text.begin(), text.end(), nullptr, false);
    if (accounts.is_array()) {
        for (const Json& account : accounts) {
            if (account.is_object() && account.value("email", std::string()) == email.toStdString()) {
                return QString::fromStdString(account.value("password", std::string()));
            }
        }
    }
    throw std::runtime_error(QStringLiteral("the accounts file lists no password for %1").arg(email).toStdString());
}

// Invalid JSON gives a discarded value here. signIn rejects it through is_object, while call hands
// it on, so its callers have to check what they get.
Json parsed(const QByteArray& answer) {
    return Json::parse(answer.begin(), answer.end(), nullptr, false);
}

}  // namespace

// Appends to the backend's own path instead of replacing it: a backend ending in /base gives
// /base/auth/v1/token. The argument therefore starts with a slash.
QUrl DemoSession::address(const QString& path) const {
    QUrl url = m_login.backend;
    url.setPath(url.path() + path);
    return url;
}

SeedHttp::Headers DemoSession::headers(const QByteArray& contentType) const {
    SeedHttp::Headers list{{QByteArrayLiteral("apikey"), m_login.anonKey}, {QByteArrayLiteral("Content-Type"), contentType}};
    if (!m_token.isEmpty()) {
        list.emplace_back(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_token);
    }
    return list;
}

QCoro::Task<> DemoSession::signIn(QString email) {
    const Json credentials{{"email", email.toStdString()}, {"password", passwordOf(m_login.accountsFile, email).toStdString()}};
    QUrl url = address(QStringLiteral("/auth/v1/token"));
    url.setQuery(QUrlQuery{{QStringLiteral("grant_type"), QStringLiteral("password")}});
    // Cleared before headers runs, so signing in a second account does not send the first one's
    // token. A failed sign-in leaves the session without a token.
    m_token.clear();
    QCoro::Task<QByteArray> request = m_http.post(url, headers(QByteArrayLiteral("application/json")),
                                                  QByteArray::fromStdString(credentials.dump()));
    const QByteArray answer = co_await std::move(request);
    const Json session = parsed(answer);
    const Json user = session.is_object() ? session.value("user", Json()) : Json();
    // A missing key reads as null and fails its type test, so the two members below change only
    // when both values are present as strings.
    if (!session.is_object() || !session.value("access_token", Json()).is_string() || !user.is_object() ||
        !user.value("id", Json()).is_string()) {
        throw std::runtime_error(QStringLiteral("signing in %1 gave no session").arg(email).toStdString());
    }
    m_token = QByteArray::fromStdString(session["access_token"].get<std::string>());
    m_userId = QString::fromStdString(user["id"].get<std::string>());
}

// The arguments are taken by value because the coroutine can suspend, and references to a caller's
// temporaries could dangle by the time it resumes.
QCoro::Task<Json> DemoSession::call(QString name, Json body) {
    QCoro::Task<QByteArray> request = m_http.post(address(QStringLiteral("/functions/v1/") + name),
                                                  headers(QByteArrayLiteral("application/json")),
                                                  QByteArray::fromStdString(body.dump()));
    const QByteArray answer = co_await std::move(request);
    co_return parsed(answer);
}

QCoro::Task<> DemoSession::upload(QString bucket, QString path, QByteArray contentType, QByteArray bytes) {
    QCoro::Task<QByteArray> request =
        m_http.post(address(QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, path)), headers(contentType), std::move(bytes));
    co_await std::move(request);
}

}  // namespace zelmo::seed
