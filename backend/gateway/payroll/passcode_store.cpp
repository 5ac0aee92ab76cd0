/*
 * Keeps payroll passcodes, the mailed codes that confirm an address or reset a passcode, the wrong
 * tries and the unlocked sessions. A user confirms an address with a code from issueCode, sets a
 * passcode within a limited time, and from then on verify checks it and unlock records the
 * session. confirmAddress and reset both test codes through match. Each public method runs one
 * transaction of its own; confirmAddress, setPasscode, verify and reset lock the row they decide
 * on with "for update", so parallel requests take turns.
 */
#include "payroll/passcode_store.h"

#include "db/transaction.h"
#include "functions/reset_code.h"

#include <base/constant_time.h>

namespace zelmo::gateway {
namespace {

// These names are stored in the purpose column, and the SQL in match spells out 'confirm_email'
// itself, so the two have to change together.
QString purposeName(PasscodeStore::Purpose purpose) {
    return purpose == PasscodeStore::Purpose::ConfirmEmail ? QStringLiteral("confirm_email") : QStringLiteral("reset");
}

}  // namespace

// A row can exist with only a confirmed address, so the hash is tested and not just the row.
bool PasscodeStore::hasPasscode(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult found = tx.exec(
        QStringLiteral("select 1 from internal.payroll_passcodes where user_id = %1::uuid and coalesce(passcode_hash, '') <> ''")
            .arg(params.add(userId)),
        params);
    tx.commit();
    return found.rows() > 0;
}

std::optional<QString> PasscodeStore::confirmedAddress(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult found = tx.exec(QStringLiteral("select recovery_email from internal.payroll_passcodes "
                                                  "where user_id = %1::uuid and recovery_confirmed_at is not null")
                                       .arg(params.add(userId)),
                                   params);
    tx.commit();
    if (found.rows() == 0 || found.isNull(0, 0)) {
        return std::nullopt;
    }
    return found.text(0, 0);
}

// Only a digest is stored; the code itself leaves here once, in the result. The voided step closes
// the user's unused codes of the same purpose, and least keeps the earlier expiry of those that
// had already run out. It does not see the row inserted by the same statement, so the new code
// stays open.
PasscodeStore::IssuedCode PasscodeStore::issueCode(const QString& userId, Purpose purpose, const QString& email) {
    const QString code = ResetCode::generate();
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString user = params.add(userId);
    const QString kind = params.add(purposeName(purpose));
    const QString address = params.add(email);
    const QString digest = params.add(ResetCode::digest(m_codeKey, userId, code));
    const QString minutes = params.add(QString::number(ResetCode::kValidMinutes));
    const PgResult stored = tx.exec(
        QStringLiteral("with voided as (update internal.payroll_passcode_codes set expires_at = least(expires_at, now()) "
                       "where user_id = %1::uuid and purpose = %2 and used_at is null returning 1) "
                       "insert into internal.payroll_passcode_codes (user_id, purpose, email, code_hash, expires_at) "
                       "values (%1::uuid, %2, %3, %4, now() + make_interval(mins => %5::int)) returning id")
            .arg(user, kind, address, digest, minutes),
        params);
    tx.commit();
    return IssuedCode{stored.text(0, 0), code};
}

// Ends the code through its expiry and leaves used_at alone. Setting used_at would make an address
// confirmation match again, as one confirmed a moment ago.
void PasscodeStore::spendCode(const QString& codeId) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    tx.exec(QStringLiteral("update internal.payroll_passcode_codes set expires_at = least(expires_at, now()) where id = %1::uuid")
                .arg(params.add(codeId)),
            params);
    tx.commit();
}

// Picks the one code the user may try now and compares digests. A wrong code raises attempts in
// the caller's transaction, so the caller has to commit after a mismatch too, or the try is not
// counted and the limit never takes hold. The row lock makes parallel guesses count one after
// another.
std::optional<PasscodeStore::MatchedCode> PasscodeStore::match(Transaction& tx, const QString& userId, Purpose purpose,
                                                               const QString& code) {
    SqlParams params;
    const QString user = params.add(userId);
    const QString kind = params.add(purposeName(purpose));
    const QString tries = params.add(QString::number(ResetCode::kMaxAttempts));
    const QString window = params.add(QString::number(kConfirmationMinutes));
    // The newest code still open, or (for a retried confirmation) the one confirmed a moment ago.
    const PgResult found = tx.exec(
        QStringLiteral("select id, code_hash, email, used_at is not null from internal.payroll_passcode_codes "
                       "where user_id = %1::uuid and purpose = %2 and ((used_at is null and expires_at > now() and attempts < %3) "
                       "or (purpose = 'confirm_email' and used_at > now() - make_interval(mins => %4::int))) "
                       "order by created_at desc limit 1 for update")
            .arg(user, kind, tries, window),
        params);
    if (found.rows() == 0) {
        return std::nullopt;
    }
    SqlParams idParam;
    const QString id = idParam.add(found.text(0, 0));
    // Compared in constant time, so the duration does not show how much of the digest was right.
    if (!ConstantTime::equal(found.bytes(0, 1), ResetCode::digest(m_codeKey, userId, code).toLatin1())) {
        tx.exec(QStringLiteral("update internal.payroll_passcode_codes set attempts = attempts + 1 where id = %1::uuid and used_at is null")
                    .arg(id),
                idParam);
        return std::nullopt;
    }
    return MatchedCode{found.text(0, 0), found.text(0, 2), found.boolean(0, 3)};
}

bool PasscodeStore::confirmAddress(const QString& userId, const QString& code) {
    Transaction tx(m_connection, Identity::service(), false);
    const auto matched = match(tx, userId, Purpose::ConfirmEmail, code);
    // A retried confirmation reports success without writing. Writing again would move
    // recovery_confirmed_at forward and stretch the time that setPasscode allows.
    if (matched && !matched->alreadyUsed) {
        // On a conflict the address is replaced only while no passcode is set. Once there is one,
        // the row stays as it is, though the code is still marked used.
        SqlParams params;
        const QString id = params.add(matched->id);
        const QString user = params.add(userId);
        const QString email = params.add(matched->email);
        tx.exec(QStringLiteral("with used as (update internal.payroll_passcode_codes set used_at = now() where id = %1::uuid) "
                               "insert into internal.payroll_passcodes (user_id, recovery_email, recovery_confirmed_at) "
                               "values (%2::uuid, %3, now()) on conflict (user_id) do update "
                               "set recovery_email = excluded.recovery_email, recovery_confirmed_at = now(), updated_at = now() "
                               "where coalesce(internal.payroll_passcodes.passcode_hash, '') = ''")
                    .arg(id, user, email),
                params);
    }
    // Commits after a mismatch as well, which keeps the try that match counted.
    tx.commit();
    return matched.has_value();
}

// Sets a first passcode only; replacing one goes through reset and its mailed code. The address
// must have been confirmed within the last kConfirmationMinutes, and that is checked here again by
// the database clock.
PasscodeStore::SetOutcome PasscodeStore::setPasscode(const QString& userId, const QString& passcode) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString user = params.add(userId);
    const PgResult found = tx.exec(
        QStringLiteral("select coalesce(passcode_hash, '') <> '', recovery_confirmed_at > now() - make_interval(mins => %2::int) "
                       "from internal.payroll_passcodes where user_id = %1::uuid for update")
            .arg(user, params.add(QString::number(kConfirmationMinutes))),
        params);
    // Nothing has been written yet, so this return and the next need no commit.
    if (found.rows() > 0 && found.boolean(0, 0)) {
        return SetOutcome::AlreadySet;
    }
    if (found.rows() == 0 || !found.boolean(0, 1)) {
        return SetOutcome::AddressNotConfirmed;
    }
    SqlParams update;
    tx.exec(QStringLiteral("update internal.payroll_passcodes set passcode_hash = crypto.crypt(%2, crypto.gen_salt('bf', 10)), "
                           "locked_until = null, updated_at = now() where user_id = %1::uuid")
                .arg(update.add(userId), update.add(passcode)),
            update);
    tx.commit();
    return SetOutcome::Set;
}

// Writes in the caller's transaction, so the entry lasts only if the caller commits.
void PasscodeStore::audit(Transaction& tx, const QString& userId, const char* action, const Json& values) {
    SqlParams params;
    const QString user = params.add(userId);
    const QString name = params.add(QString::fromLatin1(action));
    const QString recorded = params.add(QString::fromStdString(values.dump()));
    tx.exec(QStringLiteral("select internal.write_audit_as(%1::uuid, %2::text, 'payroll', %1::text, null::jsonb, %3::jsonb)")
                .arg(user, name, recorded),
            params);
}

// The row lock stays until the transaction ends, so parallel tries for one user cannot slip past
// the limit together. Refused and wrong tries commit like correct ones, since their audit entries
// and the failure count would be lost otherwise.
PasscodeStore::Verdict PasscodeStore::verify(const QString& userId, const QString& passcode, const HttpRequest& from) {
    Transaction tx(m_connection, Identity::service(), false);
    tx.describeClient(from.remoteAddress, from.header("user-agent"));
    SqlParams params;
    const QString user = params.add(userId);
    // The lock-out first: a locked passcode costs no hash, so guessing while locked costs the server nothing.
    const PgResult found = tx.exec(
        QStringLiteral("select coalesce(locked_until > now(), false) from internal.payroll_passcodes "
                       "where user_id = %1::uuid and coalesce(passcode_hash, '') <> '' for update")
            .arg(user),
        params);
    if (found.rows() == 0) {
        return Verdict::NoPasscode;
    }
    if (found.boolean(0, 0)) {
        audit(tx, userId, "payroll_passcode_failed", Json{{"outcome", "Refused while payroll is locked"}});
        tx.commit();
        return Verdict::LockedOut;
    }
    SqlParams compare;
    // crypt takes the salt and cost from the stored hash, so the right passcode produces the same
    // text again.
    const PgResult matched = tx.exec(QStringLiteral("select passcode_hash = crypto.crypt(%2, passcode_hash) "
                                                    "from internal.payroll_passcodes where user_id = %1::uuid")
                                         .arg(compare.add(userId), compare.add(passcode)),
                                     compare);
    SqlParams userOnly;
    const QString who = userOnly.add(userId);
    if (matched.boolean(0, 0)) {
        // Success clears the earlier failures, so wrong tries from before it no longer count
        // towards a lock.
        tx.exec(QStringLiteral("delete from internal.payroll_passcode_failures where user_id = %1::uuid").arg(who), userOnly);
        tx.commit();
        return Verdict::Correct;
    }
    // Every part of the statement sees the tables as they were before it began, so recent misses
    // the row that failed inserts, and the + 1 stands for it. If the limit were 5, four earlier
    // failures in the window would give n = 5 and lock, while three would give 4 and not lock.
    SqlParams window;
    const QString failedUser = window.add(userId);
    const QString minutes = window.add(QString::number(kLockOutMinutes));
    const QString tries = window.add(QString::number(kMaxWrongTries));
    // The wrong try that reaches the limit locks the passcode and starts the count again.
    const PgResult locked = tx.exec(
        QStringLiteral("with failed as (insert into internal.payroll_passcode_failures (user_id) values (%1::uuid)), "
                       "recent as (select count(*) + 1 as n from internal.payroll_passcode_failures "
                       "where user_id = %1::uuid and failed_at > now() - make_interval(mins => %2::int)) "
                       "update internal.payroll_passcodes set locked_until = now() + make_interval(mins => %2::int) "
                       "where user_id = %1::uuid and (select n from recent) >= %3 returning 1")
            .arg(failedUser, minutes, tries),
        window);
    if (locked.rows() > 0) {
        // Needs a statement of its own, because the failure just inserted is not visible to the
        // one above and would be left behind.
        tx.exec(QStringLiteral("delete from internal.payroll_passcode_failures where user_id = %1::uuid").arg(who), userOnly);
    }
    audit(tx, userId, "payroll_passcode_failed",
          Json{{"outcome", locked.rows() > 0 ? QStringLiteral("Wrong passcode; payroll locked for %1 minutes").arg(kLockOutMinutes).toStdString()
                                             : std::string("Wrong passcode")}});
    tx.commit();
    return locked.rows() > 0 ? Verdict::LockedNow : Verdict::Wrong;
}

bool PasscodeStore::unlock(const QString& userId, const QString& sessionId, const QDateTime& until, const HttpRequest& from) {
    Transaction tx(m_connection, Identity::service(), false);
    tx.describeClient(from.remoteAddress, from.header("user-agent"));
    SqlParams params;
    const QString session = params.add(sessionId);
    const QString user = params.add(userId);
    // Written in UTC with its Z mark, so the database session's time zone cannot shift it.
    const QString expires = params.add(until.toUTC().toString(Qt::ISODateWithMs));
    tx.exec(QStringLiteral("delete from internal.payroll_unlocks where expires_at < now()"));
    // The select yields a row only when the session exists and belongs to this user; otherwise
    // nothing is stored and the method answers false. Unlocking the same session again replaces
    // its expiry, whether the new one is earlier or later.
    const PgResult stored = tx.exec(
        QStringLiteral("insert into internal.payroll_unlocks (session_id, user_id, expires_at) "
                       "select %1::uuid, %2::uuid, %3::timestamptz "
                       "where exists (select 1 from auth.sessions where id = %1::uuid and user_id = %2::uuid) "
                       "on conflict (session_id) do update set expires_at = excluded.expires_at returning 1")
            .arg(session, user, expires),
        params);
    if (stored.rows() > 0) {
        audit(tx, userId, "unlock_payroll", Json{{"unlocked_until", until.toUTC().toString(Qt::ISODateWithMs).toStdString()}});
    }
    tx.commit();
    return stored.rows() > 0;
}

// match accepts a used code only for address confirmations, so a reset code works once.
bool PasscodeStore::reset(const QString& userId, const QString& code, const QString& passcode) {
    Transaction tx(m_connection, Identity::service(), false);
    const auto matched = match(tx, userId, Purpose::Reset, code);
    if (!matched) {
        tx.commit();  // keeps the counted try
        return false;
    }
    SqlParams params;
    const QString id = params.add(matched->id);
    const QString user = params.add(userId);
    // This is the plain passcode; the statement hashes it with a fresh salt.
    const QString hash = params.add(passcode);
    // The code is used up, the failures are cleared and the hash is replaced in one statement.
    // Clearing locked_until ends a lock-out at once instead of letting it run its time.
    tx.exec(QStringLiteral("with used as (update internal.payroll_passcode_codes set used_at = now() where id = %1::uuid), "
                           "cleared as (delete from internal.payroll_passcode_failures where user_id = %2::uuid) "
                           "update internal.payroll_passcodes set passcode_hash = crypto.crypt(%3, crypto.gen_salt('bf', 10)), "
                           "locked_until = null, updated_at = now() where user_id = %2::uuid")
                .arg(id, user, hash),
            params);
    tx.commit();
    return true;
}

}  // namespace zelmo::gateway
