#include "realtime/change_feed.h"

#include "db/db_error.h"
#include "db/transaction.h"

#include <QSocketNotifier>

namespace zelmo::gateway {

ChangeFeed::ChangeFeed(const QByteArray& conninfo, PgConnection& reader, std::function<void(const Change&)> onChange)
    : m_listener(conninfo), m_reader(reader), m_onChange(std::move(onChange)) {
    m_listener.open();
    m_listener.exec(QStringLiteral("listen zelmo_changes"));
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_listener.handle()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

ChangeFeed::~ChangeFeed() = default;

void ChangeFeed::drain() {
    PQconsumeInput(m_listener.handle());
    while (PGnotify* notify = PQnotifies(m_listener.handle())) {
        const QByteArray id(notify->extra);
        PQfreemem(notify);
        try {
            deliver(id);
        } catch (const DbError& error) {
            qWarning("realtime: cannot read change %s: %s", id.constData(), qPrintable(error.message()));
        }
    }
}

void ChangeFeed::deliver(const QByteArray& id) {
    Transaction tx(m_reader, Identity::service(), false);
    SqlParams params;
    const PgResult row = tx.exec(
        QStringLiteral("select schema_name, table_name, change_type, record::text, old_record::text, "
                       "to_char(committed_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
                       "from realtime.change_log where id = %1::bigint")
            .arg(params.add(std::optional<QByteArray>(id))),
        params);
    // Old entries are only needed until delivered.
    if (++m_sincePrune >= 200) {
        m_sincePrune = 0;
        tx.exec(QStringLiteral("delete from realtime.change_log where committed_at < now() - interval '10 minutes'"));
    }
    tx.commit();
    if (row.rows() == 1) {
        m_onChange(Change{row.text(0, 0), row.text(0, 1), row.text(0, 2), row.bytes(0, 3), row.bytes(0, 4), row.text(0, 5)});
    }
}

}  // namespace zelmo::gateway
