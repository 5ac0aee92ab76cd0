#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::testing {

// A message the local mail capture saved (one .eml file in ZELMO_MAIL_DIR).
struct CapturedMail {
    QStringList recipients;  // the SMTP envelope's
    QString authLogin;       // the login name the sender authenticated with, if any
    QString from;
    QString subject;         // encoded words decoded
    QString text;            // body with its transfer encoding undone
    QByteArray raw;          // the file as saved
};

// The local backend's database, reached as its owner (ZELMO_BACKEND_DB) for what no client may do
// (throw-away accounts, so the demo accounts keep their passwords; reading rows a test must check),
// and the mail the backend sent, read from the capture folder (ZELMO_MAIL_DIR).
class BackendDatabase {
public:
    // Runs one statement with text parameters; fails the current test on an error.
    static QList<QStringList> query(const char* sql, const QStringList& parameters = {});
    // Creates a confirmed account with an active profile of `role`; returns its e-mail address.
    static QString createAccount(const QString& password, const QString& fullName, const QString& role);

    // The newest message to `recipient` once at least `count` messages to it have arrived (mail goes
    // out in the background, so this waits up to `timeoutMs`); nothing when they did not arrive.
    static std::optional<CapturedMail> latestMail(const QString& recipient, int count = 1, int timeoutMs = 10000);
    // The six-digit code of the newest reset mail to `email` (waiting as latestMail), or an empty text.
    static QString latestResetCode(const QString& email, int count = 1);
};

}  // namespace zelmo::testing
