/*
 * Picks the number a message is sent from, inside the caller's transaction and without writing. A
 * requested number is only checked against what the user may use; otherwise one query ranks the
 * candidates and takes the best.
 */
#include "messaging/sms_sender_choice.h"

#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// PostgreSQL cannot cast an empty string to uuid, so no user is passed as null. Comparing with
// null is never true, which leaves just the unassigned numbers usable.
std::optional<QByteArray> uuidOrNull(const QString& id) {
    return id.isEmpty() ? std::nullopt : std::optional<QByteArray>(id.toUtf8());
}

}  // namespace

std::optional<QString> SmsSenderChoice::choose(Transaction& tx, const QString& userId, const QString& to,
                                               const std::optional<QString>& requested) {
    SqlParams params;
    const QString user = params.add(uuidOrNull(userId));
    const QString usable = QStringLiteral("n.status = 'active' and n.supports_sms and (n.assigned_user_id is null or n.assigned_user_id = %1::uuid)").arg(user);
    // Each path adds only the values its own statement uses, on top of the user id that both need.
    if (requested) {
        const QString number = params.add(*requested);
        const PgResult row = tx.exec(
            QStringLiteral("select 1 from public.phone_numbers n where n.phone_number = %1 and %2").arg(number, usable), params);
        if (row.rows() == 0) {
            throw FunctionFailure(403, "forbidden_sender", QStringLiteral("You cannot send from that number."));
        }
        return requested;
    }
    const QString recipient = params.add(to);
    // Rank decides first: 0 is the user's own number, 1 one that already has a thread with the
    // recipient, 2 an unassigned one. So a user's own number wins even if the recipient last wrote
    // to a shared one. The thread time matters only within rank 1, being null in the others, where
    // the oldest number comes first. A thread on a colleague's number is left out by the `usable`
    // condition.
    const PgResult row = tx.exec(
        QStringLiteral("select phone_number from ("
                       " select n.phone_number, 0 as rank, null::timestamptz as recent, n.created_at from public.phone_numbers n "
                       "  where n.assigned_user_id = %1::uuid and n.status = 'active' and n.supports_sms "
                       " union all "
                       " select n.phone_number, 1, t.last_message_at, n.created_at from public.sms_threads t "
                       "   join public.phone_numbers n on n.phone_number = t.our_number and %2 "
                       "  where t.contact_number = %3 "
                       " union all "
                       " select n.phone_number, 2, null, n.created_at from public.phone_numbers n "
                       "  where n.assigned_user_id is null and n.status = 'active' and n.supports_sms"
                       ") c order by rank, recent desc nulls last, created_at, phone_number limit 1")
            .arg(user, usable, recipient),
        params);
    return row.rows() == 0 ? std::nullopt : std::optional(row.text(0, 0));
}

}  // namespace zelmo::gateway
