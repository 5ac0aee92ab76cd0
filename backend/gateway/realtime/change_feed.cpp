/*
 * Turns database notifications into batches of changes. The notifier wakes drain() from the event
 * loop, drain() collects the ids in the notification payloads, and the reader's result goes
 * straight to the sink.
 */
#include "realtime/change_feed.h"

#include "db/db_error.h"

#include <QSocketNotifier>

namespace zelmo::gateway {

ChangeFeed::ChangeFeed(const QByteArray& conninfo, Reader reader, Sink onChanges)
    : m_listener(conninfo), m_reader(std::move(reader)), m_onChanges(std::move(onChanges)) {
    m_listener.open();
    m_listener.exec(QStringLiteral("listen zelmo_changes"));
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_listener.handle()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

ChangeFeed::~ChangeFeed() = default;

void ChangeFeed::drain() {
    // Moves what has arrived on the socket into libpq's buffer. PQnotifies only looks at that
    // buffer and would find nothing new without this call.
    PQconsumeInput(m_listener.handle());
    QList<qint64> ids;
    while (PGnotify* notify = PQnotifies(m_listener.handle())) {
        bool ok = false;
        const qint64 id = QByteArray(notify->extra).toLongLong(&ok);
        PQfreemem(notify);
        if (ok) {
            ids << id;
        }
    }
    // In slices, so that a burst of any size is held in memory, and checked by the database, a bounded
    // part at a time.
    for (qsizetype from = 0; from < ids.size(); from += kMaxBatch) {
        // 12000 ids, for example, are read as slices of 5000, 5000 and 2000.
        const QList<qint64> slice = ids.mid(from, kMaxBatch);
        std::vector<Change> changes;
        try {
            changes = m_reader(slice);
        } catch (const DbError& error) {
            // The count covers the slice that failed and those after it.
            qWarning("realtime: cannot read %lld changes: %s", static_cast<long long>(ids.size() - from),
                     qPrintable(error.message()));
            return;
        }
        if (!changes.empty()) {
            m_onChanges(changes);
        }
    }
}

}  // namespace zelmo::gateway
