#pragma once

#include "db/pg_connection.h"

#include <QStringList>

namespace zelmo::seed {

// Keeps a bulk load out of the realtime change feed. Each published table logs every row change into
// realtime.change_log and notifies the gateway, which would then read and fan out thousands of rows
// nobody waits for. Inside the caller's transaction this turns the tables' capture trigger off, and
// on again before the commit: other sessions never see it off (the change is transactional and the
// tables stay locked meanwhile), and the feed simply has no entries for the loaded rows, which
// clients read with their first select anyway.
class ChangeFeedPause {
public:
    // A transaction that ends without resume() is rolled back, and the trigger change with it.
    ChangeFeedPause(gateway::PgConnection& db, const QStringList& tables);
    ChangeFeedPause(const ChangeFeedPause&) = delete;
    ChangeFeedPause& operator=(const ChangeFeedPause&) = delete;

    // Turns capture back on; call before committing.
    void resume();

private:
    void setCapture(bool on);

    gateway::PgConnection& m_db;
    QStringList m_tables;
    bool m_paused = false;
};

}  // namespace zelmo::seed
