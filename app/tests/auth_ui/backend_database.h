#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::test {

// The local backend's database, reached as its owner (ZELMO_BACKEND_DB) for what no client may do:
// creating throw-away accounts, so the demo accounts keep their passwords, and reading the
// development outbox where reset codes land.
class BackendDatabase {
public:
    // Creates a confirmed account with an active profile of `role`; returns its e-mail address.
    static QString createAccount(const QString& password, const QString& fullName, const QString& role);
    // The six-digit code of the newest reset mail to `email`, or an empty text.
    static QString latestResetCode(const QString& email);

private:
    // Runs one statement with text parameters; fails the current test on an error.
    static QList<QStringList> query(const char* sql, const QStringList& parameters);
};

}  // namespace zelmo::test
