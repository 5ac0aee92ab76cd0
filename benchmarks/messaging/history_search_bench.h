#pragma once

#include "bench_figures.h"

#include <QString>

namespace zelmo::bench {

class OwnerSql;

// The SMS history page over 100,000 more messages, signed in as the admin: each keystroke of a
// search until the table is filled with what it finds. The messages are written for the run, as the
// database owner in a conversation of their own, and removed after it.
class HistorySearchBench {
public:
    explicit HistorySearchBench(OwnerSql& sql) : m_sql(sql) {}
    ~HistorySearchBench();
    HistorySearchBench(const HistorySearchBench&) = delete;
    HistorySearchBench& operator=(const HistorySearchBench&) = delete;

    void run(BenchFigures& figures);

private:
    OwnerSql& m_sql;
    QString m_thread;
};

}  // namespace zelmo::bench
