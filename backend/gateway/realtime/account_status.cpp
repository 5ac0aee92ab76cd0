/*
 * Answers the listening question in two ways: mayListen queries the profile of one identity, while
 * cutOff reads a batch of change records without touching the database. Both treat a profile as
 * closed when it is inactive or has a deletion time.
 */
#include "realtime/account_status.h"

#include "db/db_error.h"
#include "db/transaction.h"

namespace zelmo::gateway {
namespace {

const QLatin1String kProfiles("profiles");

// Parsing does not throw: malformed text gives a discarded value and empty text gives null, and
// inactiveId passes over both as non-objects.
Json parsed(const QByteArray& text) {
    return text.isEmpty() ? Json() : Json::parse(text.begin(), text.end(), nullptr, false);
}

// The id of a profile row that no longer belongs to an active account, else empty.
QString inactiveId(const Json& row, bool removed) {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) {
        return {};
    }
    // A missing is_active counts as active and a missing deleted_at as not deleted, so a partial
    // row cuts nobody off by itself. A removed row counts as gone whatever these fields say, even
    // if it carries only its id.
    const Json active = row.value("is_active", Json(true));
    const Json deleted = row.value("deleted_at", Json());
    const bool gone = removed || active == Json(false) || !deleted.is_null();
    return gone ? QString::fromStdString(row["id"].get<std::string>()) : QString();
}

}  // namespace

bool AccountStatus::mayListen(const Identity& identity) {
    const QString userId = identity.userId();
    if (userId.isEmpty() || identity.role == QLatin1String("service_role")) {
        return true;
    }
    try {
        Transaction tx(m_connection, Identity::service(), true);
        SqlParams params;
        // The id is compared as text, so a user id the column's type would not accept matches no
        // row instead of raising an error.
        const PgResult result = tx.exec(
            QStringLiteral("select is_active and deleted_at is null from public.profiles where id::text = %1").arg(params.add(userId)),
            params);
        tx.commit();
        return result.rows() == 0 || result.boolean(0, 0);
    } catch (const DbError& error) {
        qWarning("realtime: cannot read an account's status: %s", qPrintable(error.message()));
        return false;
    }
}

QStringList AccountStatus::cutOff(const std::vector<Change>& changes) {
    QStringList users;
    for (const Change& change : changes) {
        if (change.schema != QLatin1String("public") || change.table != kProfiles) {
            continue;
        }
        // A deletion is read from the old record, other changes from the new one. A user changed
        // twice in the batch is listed once.
        const bool removed = change.type == QLatin1String("DELETE");
        const QString id = inactiveId(parsed(removed ? change.oldRecord : change.record), removed);
        if (!id.isEmpty() && !users.contains(id)) {
            users << id;
        }
    }
    return users;
}

}  // namespace zelmo::gateway
