/*
 * Turns the history's filter and search into one query on the log rows and the rows into messages,
 * and asks the backend for a ready-made cost total. Both reads run inside asAppFailure, with their
 * work in a coroutine lambda that uses the reader's members, so the reader has to stay alive until
 * the task ends.
 */
#include "features/sms/presentation/sms_history_reader.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"

#include "supabase/filter.h"
#include "supabase/order_direction.h"
#include "supabase/supabase_client.h"

namespace zelmo {
namespace {

const QString kLogs = QStringLiteral("sms_logs");

}  // namespace

// The percent signs at both ends make the text match anywhere in a field. For " 12,5* " the trim
// leaves "12,5*", the comma turns into a space and the star gains a backslash, giving "%12 5\*%".
std::optional<QString> SmsHistoryReader::searchPattern(const QString& search) {
    const QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString pattern(u'%');
    for (const QChar c : text) {
        if (c == u',') {
            pattern += u' ';
            continue;
        }
        // The filter syntax reads "*" as a wildcard and a backslash as an escape: both are meant
        // literally here.
        if (c == u'\\' || c == u'*') {
            pattern += u'\\';
        }
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

QCoro::Task<std::vector<SmsMessage>> SmsHistoryReader::messages(SmsHistoryFilter filter, QString search) const {
    return asAppFailure([this, filter = std::move(filter),
                         search = std::move(search)]() mutable -> QCoro::Task<std::vector<SmsMessage>> {
        supabase::QueryBuilder query = m_client->from(kLogs).select(QString::fromLatin1(kSelect));
        switch (filter) {
        case SmsHistoryFilter::all:
            break;
        case SmsHistoryFilter::inbound:
            query.eq(QStringLiteral("direction"), "inbound");
            break;
        case SmsHistoryFilter::outbound:
            query.eq(QStringLiteral("direction"), "outbound");
            break;
        case SmsHistoryFilter::failed:
            // Failure covers two stored states, so this is a set test where the other cases
            // compare one value.
            query.in(QStringLiteral("status"), {"delivery_failed", "rejected"});
            break;
        case SmsHistoryFilter::scheduled:
            query.eq(QStringLiteral("status"), "scheduled");
            break;
        }
        // A blank search gives no pattern and adds no condition; otherwise a match in any one of
        // the three fields is enough.
        if (const std::optional<QString> pattern = searchPattern(search)) {
            query.orWhere({supabase::Filter::ilike(QStringLiteral("from_number"), *pattern),
                           supabase::Filter::ilike(QStringLiteral("to_number"), *pattern),
                           supabase::Filter::ilike(QStringLiteral("body"), *pattern)});
        }
        query.order(QStringLiteral("created_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<SmsMessage> messages;
        messages.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, kLogs)) {
            messages.push_back(SmsMessage::fromMap(row.json(), *m_clock));
        }
        co_return messages;
    });
}

QCoro::Task<double> SmsHistoryReader::costTotal() const {
    return asAppFailure([this]() -> QCoro::Task<double> {
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("sms_cost_total")).execute();
        const Json reply = co_await std::move(call);
        if (reply.is_number()) {
            co_return reply.get<double>();
        }
        // The string "12.50" gives 12.5 here, while a JSON null is dumped as "null", fails the
        // parse and ends as 0.
        const QString text = reply.is_string() ? QString::fromStdString(reply.get<std::string>())
                                               : QString::fromStdString(reply.dump());
        bool ok = false;
        const double total = text.trimmed().toDouble(&ok);
        co_return ok ? total : 0.0;
    });
}

}  // namespace zelmo
