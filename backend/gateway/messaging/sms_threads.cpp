/*
 * Finds or makes the conversation row for a pair of numbers with one upsert, so callers need no
 * lookup first and two messages at once for a new pair end in the same row. outbound and inbound
 * share that shape and differ in what a conflict may overwrite; touch changes only the
 * latest-message fields of a row already known by id.
 */
#include "messaging/sms_threads.h"

namespace zelmo::gateway {
namespace {

// Reads the columns in the order of "returning id, contact_id". The conflict branch is an update,
// so an existing conversation gives a row too; with "do nothing" the result would be empty.
SmsThreads::Thread threadOf(const PgResult& row) {
    return {row.text(0, 0), row.isNull(0, 1) ? std::nullopt : std::optional(row.text(0, 1))};
}

std::optional<QByteArray> orNull(const std::optional<QString>& text) {
    return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
}

}  // namespace

// On a conflict the stored holder and contact win and are filled only when null. The
// latest-message fields go the other way: a new value wins, and without a preview both arrive as
// null and the old ones stay.
SmsThreads::Thread SmsThreads::outbound(Transaction& tx, const QString& ourNumber, const QString& theirNumber,
                                        const QString& userId, const std::optional<QString>& preview) {
    SqlParams params;
    const QString ours = params.add(ourNumber);
    const QString theirs = params.add(theirNumber);
    // An empty id goes in as null, because an empty string does not cast to uuid.
    const QString user = params.add(userId.isEmpty() ? std::nullopt : std::optional<QByteArray>(userId.toUtf8()));
    const QString text = params.add(orNull(preview));
    return threadOf(tx.exec(
        QStringLiteral("insert into public.sms_threads as t (our_number, contact_number, assigned_user_id, contact_id, "
                       "                                    last_message_at, last_message_preview) "
                       "values (%1, %2, %3::uuid, internal.contact_for_number(%2), case when %4::text is not null then now() end, %4) "
                       "on conflict (our_number, contact_number) do update "
                       "  set assigned_user_id = coalesce(t.assigned_user_id, excluded.assigned_user_id), "
                       "      contact_id = coalesce(t.contact_id, excluded.contact_id), "
                       "      last_message_at = coalesce(excluded.last_message_at, t.last_message_at), "
                       "      last_message_preview = coalesce(excluded.last_message_preview, t.last_message_preview) "
                       "returning id, contact_id")
            .arg(ours, theirs, user, text),
        params));
}

// A conflict leaves assigned_user_id alone, so an existing conversation keeps its holder even when
// our number has passed to somebody else. The count is raised from the stored value inside the
// update, so two messages at once take it from 2 to 4, not 3.
SmsThreads::Thread SmsThreads::inbound(Transaction& tx, const QString& ourNumber, const QString& theirNumber,
                                       const QString& preview) {
    SqlParams params;
    const QString ours = params.add(ourNumber);
    const QString theirs = params.add(theirNumber);
    const QString text = params.add(preview);
    return threadOf(tx.exec(
        QStringLiteral("insert into public.sms_threads as t (our_number, contact_number, assigned_user_id, contact_id, "
                       "                                    unread_count, last_message_at, last_message_preview) "
                       "values (%1, %2, (select n.assigned_user_id from public.phone_numbers n where n.phone_number = %1), "
                       "        internal.contact_for_number(%2), 1, now(), %3) "
                       "on conflict (our_number, contact_number) do update "
                       "  set unread_count = t.unread_count + 1, last_message_at = excluded.last_message_at, "
                       "      last_message_preview = excluded.last_message_preview, "
                       "      contact_id = coalesce(t.contact_id, excluded.contact_id) "
                       "returning id, contact_id")
            .arg(ours, theirs, text),
        params));
}

void SmsThreads::touch(Transaction& tx, const QString& threadId, const QString& preview) {
    SqlParams params;
    const QString id = params.add(threadId);
    const QString text = params.add(preview);
    tx.exec(QStringLiteral("update public.sms_threads set last_message_at = now(), last_message_preview = %2 where id = %1::uuid")
                .arg(id, text),
            params);
}

}  // namespace zelmo::gateway
