#pragma once

#include "db/pg_connection.h"
#include "db/transaction.h"
#include "realtime/change.h"

#include <QList>

#include <vector>

namespace zelmo::gateway {

// The logged row changes (realtime.change_log): a batch of them read in one statement, and entries
// older than a few minutes pruned now and then.
class ChangeLog {
public:
    explicit ChangeLog(PgConnection& connection) : m_connection(connection) {}

    // The changes with the given ids that still exist, in id (commit) order.
    std::vector<Change> read(const QList<qint64>& ids);

private:
    void prune(Transaction& tx);

    PgConnection& m_connection;
    qsizetype m_sincePrune = 0;
};

}  // namespace zelmo::gateway
