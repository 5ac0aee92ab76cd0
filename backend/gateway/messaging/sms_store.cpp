/*
 * Keeps the message rows of sms_logs and moves them through their states, each method in a
 * transaction of its own that it commits before returning a result that depends on its writes.
 * store() writes a row as 'sending' or 'scheduled', and claimDue() later turns due 'scheduled'
 * rows into 'sending'. After the provider call, accept() adds the provider's id and figures, or
 * fail() sets the final state. Rows in 'sending' without a provider id are those whose call has
 * not been concluded, and failInterrupted() closes them.
 */
#include "messaging/sms_store.h"

#include "db/transaction.h"
#include "messaging/sms_recipient_blocks.h"
#include "messaging/sms_sender_choice.h"
#include "messaging/sms_threads.h"

#include <base/json.h>
#include <sms/sms_segments.h>

namespace zelmo::gateway {
namespace {

// For values cast to uuid, where PostgreSQL would refuse an empty string.
std::optional<QByteArray> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QByteArray>(text.toUtf8());
}

QByteArray mediaJson(const QStringList& urls) {
    Json list = Json::array();
    for (const QString& url : urls) {
        list.push_back(url.toStdString());
    }
    return QByteArray::fromStdString(list.dump());
}

// Parses without exceptions: malformed JSON gives a discarded value that is no array, and so an
// empty list. Entries that are not strings are skipped.
QStringList mediaList(const QByteArray& json) {
    QStringList urls;
    const Json list = Json::parse(json.begin(), json.end(), nullptr, false);
    if (list.is_array()) {
        for (const Json& url : list) {
            if (url.is_string()) {
                urls << QString::fromStdString(url.get<std::string>());
            }
        }
    }
    return urls;
}

}  // namespace

// An empty id becomes null and matches no row, so it gives the same empty role as an unknown or
// inactive user.
QString SmsStore::roleOf(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(
        QStringLiteral("select role from public.profiles where id = %1::uuid and is_active").arg(params.add(orNull(userId))), params);
    tx.commit();
    return row.rows() == 0 ? QString() : row.text(0, 0);
}

// Recipient checks, choice of sender, thread and row share one transaction, so a thread change is
// not committed without its message. Both early returns come before the first write. choose() may
// throw for a forbidden sender, which passes through to the caller.
SmsStore::Stored SmsStore::store(const OutgoingSms& sms) {
    Transaction tx(m_connection, Identity::service(), false);
    if (const std::optional<QString> reason = SmsRecipientBlocks::reason(tx, sms.to, sms.sendAt)) {
        return {Stored::Kind::blocked, *reason, {}};
    }
    const std::optional<QString> from = SmsSenderChoice::choose(tx, sms.userId, sms.to, sms.fromNumber);
    if (!from) {
        return {Stored::Kind::noSender, {}, {}};
    }
    const bool later = sms.sendAt.has_value();
    // A scheduled message gives the thread no text yet; claimDue() does that through touch() when
    // the message falls due.
    const SmsThreads::Thread thread =
        SmsThreads::outbound(tx, *from, sms.to, sms.userId, later ? std::nullopt : std::optional(sms.body));
    SqlParams params;
    // The array order must follow the placeholders of the insert. The direction is a literal in
    // the SQL and takes no placeholder, so columns[3] fills %4, the from_number.
    const QString columns[] = {
        params.add(thread.id),
        params.add(thread.contactId ? std::optional<QByteArray>(thread.contactId->toUtf8()) : std::nullopt),
        params.add(orNull(sms.userId)),
        params.add(*from),
        params.add(sms.to),
        params.add(sms.body),
        params.add(QString::fromLatin1(later ? "scheduled" : "sending")),
        params.add(QString::number(SmsSegments::count(sms.body).count)),
        params.add(std::optional<QByteArray>(mediaJson(sms.mediaUrls))),
        params.add(later ? std::optional<QByteArray>(sms.sendAt->toUTC().toString(Qt::ISODateWithMs).toUtf8()) : std::nullopt),
    };
    const PgResult row = tx.exec(
        QStringLiteral("insert into public.sms_logs (thread_id, contact_id, user_id, direction, from_number, to_number, body, "
                       "                            status, segments, media_urls, scheduled_for) "
                       "values (%1::uuid, %2::uuid, %3::uuid, 'outbound', %4, %5, %6, %7, %8::int, %9::jsonb, %10::timestamptz) "
                       "returning id")
            .arg(columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], columns[8],
                 columns[9]),
        params);
    tx.commit();
    return {later ? Stored::Kind::scheduled : Stored::Kind::ready, {},
            PreparedSms{row.text(0, 0), *from, sms.to, sms.body, sms.mediaUrls}};
}

// The status stays 'sending'; the provider id is what marks the row as taken and keeps
// failInterrupted() off it. Where the provider gave no parts or cost, coalesce keeps the stored
// value, for segments our own count from store().
void SmsStore::accept(const QString& logId, const QString& providerId, std::optional<int> parts, std::optional<QString> cost) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(logId);
    const QString provider = params.add(orNull(providerId));
    const QString segments = params.add(parts ? std::optional<QByteArray>(QByteArray::number(*parts)) : std::nullopt);
    const QString amount = params.add(cost ? std::optional<QByteArray>(cost->toUtf8()) : std::nullopt);
    tx.exec(QStringLiteral("update public.sms_logs set provider_message_id = %2, segments = coalesce(%3::int, segments), "
                           "cost = coalesce(%4::numeric, cost) where id = %1::uuid")
                .arg(id, provider, segments, amount),
            params);
    tx.commit();
}

// Only a row still in 'sending' changes, so a state set meanwhile is not overwritten.
void SmsStore::fail(const QString& logId, const QString& status, const QString& reason) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(logId);
    const QString state = params.add(status);
    const QString why = params.add(reason);
    tx.exec(QStringLiteral("update public.sms_logs set status = %2, error_message = %3 where id = %1::uuid and status = 'sending'")
                .arg(id, state, why),
            params);
    tx.commit();
}

// Claims up to `limit` due rows, earliest first, and returns those that may still be sent. "skip
// locked" lets two claims running at once take different rows instead of waiting for each other.
// Setting created_at to now() dates the message by its sending, which is also the month its cost
// counts in for the spend limit. With a limit of 20 and 3 recipients blocked since, 17 are
// returned and 3 end 'rejected'.
std::vector<PreparedSms> SmsStore::claimDue(const QDateTime& now, int limit) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString at = params.add(now.toUTC().toString(Qt::ISODateWithMs));
    const QString most = params.add(QString::number(limit));
    const PgResult rows = tx.exec(
        QStringLiteral("with due as (select id from public.sms_logs where status = 'scheduled' and scheduled_for <= %1::timestamptz "
                       "             order by scheduled_for, id limit %2::int for update skip locked) "
                       "update public.sms_logs l set status = 'sending', created_at = now() from due where l.id = due.id "
                       "returning l.id, l.thread_id, l.from_number, l.to_number, l.body, l.media_urls::text")
            .arg(at, most),
        params);
    std::vector<PreparedSms> ready;
    for (int i = 0; i < rows.rows(); ++i) {
        PreparedSms sms{rows.text(i, 0), rows.text(i, 2), rows.text(i, 3), rows.text(i, 4), mediaList(rows.bytes(i, 5))};
        // No time is passed, so quiet hours are judged at this transaction's time and not at the
        // planned one, which may be long past after a restart.
        if (const std::optional<QString> reason = SmsRecipientBlocks::reason(tx, sms.to)) {
            SqlParams blocked;
            const QString id = blocked.add(sms.logId);
            const QString why = blocked.add(*reason);
            tx.exec(QStringLiteral("update public.sms_logs set status = 'rejected', error_message = %2 where id = %1::uuid").arg(id, why),
                    blocked);
            continue;
        }
        if (!rows.isNull(i, 1)) {
            SmsThreads::touch(tx, rows.text(i, 1), sms.body);
        }
        ready.push_back(std::move(sms));
    }
    // The claim is committed before anything is sent, so a later claim no longer finds these rows
    // as 'scheduled'.
    tx.commit();
    return ready;
}

// A message whose provider call is still running matches this condition too, so it must run before
// sending begins. Rows with a provider id are left as they are, since the provider took them.
long long SmsStore::failInterrupted() {
    Transaction tx(m_connection, Identity::service(), false);
    const PgResult done = tx.exec(
        QStringLiteral("update public.sms_logs set status = 'delivery_failed', "
                       "error_message = 'The gateway stopped before the provider answered.' "
                       "where status = 'sending' and direction = 'outbound' and provider_message_id is null"));
    tx.commit();
    return done.affectedRows();
}

}  // namespace zelmo::gateway
