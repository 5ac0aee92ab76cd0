/*
 * Finds which of the given tables carry the realtime_capture trigger, disables it there on
 * construction and enables it again in resume().
 */
#include "change_feed_pause.h"

namespace zelmo::seed {

ChangeFeedPause::ChangeFeedPause(gateway::PgConnection& db, const QStringList& tables) : m_db(db) {
    // Only tables that are published have the trigger.
    gateway::SqlParams params;
    // Names have to be spelled as regclass prints them: with a schema only if the search path does
    // not already find the table.
    const QString names = params.add(tables.join(QLatin1Char(',')));
    const gateway::PgResult published = m_db.exec(
        QStringLiteral("select c.oid::regclass::text from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                       "where t.tgname = 'realtime_capture' and c.oid::regclass::text = any(string_to_array(%1, ','))")
            .arg(names),
        params);
    for (int i = 0; i < published.rows(); ++i) {
        m_tables.append(published.text(i, 0));
    }
    setCapture(false);
    m_paused = true;
}

// A second call does nothing.
void ChangeFeedPause::resume() {
    if (m_paused) {
        setCapture(true);
        m_paused = false;
    }
}

void ChangeFeedPause::setCapture(bool on) {
    for (const QString& table : m_tables) {
        // Identifiers cannot be bound as parameters; these come from regclass, which quotes where
        // needed.
        m_db.exec(QStringLiteral("alter table %1 %2 trigger realtime_capture")
                      .arg(table, on ? QStringLiteral("enable") : QStringLiteral("disable")));
    }
}

}  // namespace zelmo::seed
