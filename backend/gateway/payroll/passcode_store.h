#pragma once

#include "db/pg_connection.h"
#include "http/http_request.h"

#include <base/json.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// The payroll passcodes' database side (internal.payroll_passcodes and its codes and wrong tries),
// always for one user named by the caller's verified id. The passcode is hashed with bcrypt by the
// database and compared there; codes are kept only as keyed digests. Each call is one short
// transaction, so callers may await between calls.
class PasscodeStore {
public:
    enum class Purpose { ConfirmEmail, Reset };
    enum class Verdict { NoPasscode, LockedOut, Wrong, LockedNow, Correct };
    enum class SetOutcome { Set, AlreadySet, AddressNotConfirmed };
    struct IssuedCode {
        QString id;
        QString code;
    };

    PasscodeStore(PgConnection& connection, QByteArray codeKey) : m_connection(connection), m_codeKey(std::move(codeKey)) {}

    bool hasPasscode(const QString& userId);
    // The recovery address the user has confirmed, if any.
    std::optional<QString> confirmedAddress(const QString& userId);
    // Stores a new code for the purpose, voiding the user's earlier unused ones.
    IssuedCode issueCode(const QString& userId, Purpose purpose, const QString& email);
    // Voids a code whose mail could not be sent.
    void spendCode(const QString& codeId);
    // Confirms the address the code was mailed to. A code confirmed within the last 30 minutes
    // confirms again, so a retried request succeeds.
    bool confirmAddress(const QString& userId, const QString& code);
    // Sets the first passcode; needs an address confirmed within the last 30 minutes.
    SetOutcome setPasscode(const QString& userId, const QString& passcode);
    // Checks the lock-out before the passcode, so a locked passcode is never hashed. Every refused
    // try is on the audit log under the user's name, with the address `from` came from.
    Verdict verify(const QString& userId, const QString& passcode, const HttpRequest& from);
    // Records that the user's session has entered the passcode, until `until`; payroll's row rules
    // ask for it, and the audit log holds the unlocking. False when the session is not the user's (or
    // is gone).
    bool unlock(const QString& userId, const QString& sessionId, const QDateTime& until, const HttpRequest& from);
    // Replaces the passcode with a valid reset code, and clears wrong tries and any lock-out.
    bool reset(const QString& userId, const QString& code, const QString& passcode);

    static constexpr int kMaxWrongTries = 5;
    static constexpr int kLockOutMinutes = 15;
    static constexpr int kConfirmationMinutes = 30;

private:
    // The newest usable code of the purpose (row locked), checked against `code`; a wrong code
    // counts a try. Gives the code's id and address when it matches.
    struct MatchedCode {
        QString id;
        QString email;
        bool alreadyUsed = false;
    };
    std::optional<MatchedCode> match(class Transaction& tx, const QString& userId, Purpose purpose, const QString& code);
    // An audit entry about the user's payroll, written for them (the gateway holds no token of theirs).
    static void audit(class Transaction& tx, const QString& userId, const char* action, const Json& values);

    PgConnection& m_connection;
    QByteArray m_codeKey;
};

}  // namespace zelmo::gateway
