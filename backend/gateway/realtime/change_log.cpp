#include "realtime/change_log.h"

#include "db/transaction.h"

#include <QStringList>

namespace zelmo::gateway {

void ChangeLog::prune(Transaction& tx) {
    // Ids grow with time, so the old entries are those below the first young one. Finding it walks
    // the key over what goes, and the delete is a key range: a scan of the whole log, which holds every
    // change of the last minutes, would stall the feed in the middle of a burst.
    const PgResult first = tx.exec(
        QStringLiteral("select coalesce((select id from realtime.change_log "
                       "where committed_at >= now() - interval '10 minutes' order by id limit 1), "
                       "(select coalesce(max(id), 0) + 1 from realtime.change_log))"));
    SqlParams params;
    tx.exec(QStringLiteral("delete from realtime.change_log where id < %1::bigint").arg(params.add(first.text(0, 0))), params);
}

std::vector<Change> ChangeLog::read(const QList<qint64>& ids) {
    QStringList list;
    for (const qint64 id : ids) {
        list << QString::number(id);
    }
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const PgResult rows = tx.exec(
        QStringLiteral("select schema_name, table_name, change_type, record::text, old_record::text, "
                       "to_char(committed_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
                       "from realtime.change_log where id = any(%1::bigint[]) order by id")
            .arg(params.add(QLatin1Char('{') + list.join(QLatin1Char(',')) + QLatin1Char('}'))),
        params);
    // Entries are only needed until delivered.
    m_sincePrune += ids.size();
    if (m_sincePrune >= 200) {
        m_sincePrune = 0;
        prune(tx);
    }
    tx.commit();
    std::vector<Change> changes;
    changes.reserve(size_t(rows.rows()));
    for (int i = 0; i < rows.rows(); ++i) {
        changes.push_back(Change{rows.text(i, 0), rows.text(i, 1), rows.text(i, 2), rows.bytes(i, 3), rows.bytes(i, 4),
                                 rows.text(i, 5)});
    }
    return changes;
}

}  // namespace zelmo::gateway
