#pragma once

#include <QString>

#include <libpq-fe.h>

namespace zelmo::bench {

// The local backend's database as its owner (ZELMO_BACKEND_DB), for what no client may do: seeding
// past the triggers and the change feed, and removing a run's rows.
class OwnerSql {
public:
    // Failures, a failed connection included, are reported on stderr prefixed by `program`.
    explicit OwnerSql(const char* program);
    ~OwnerSql();
    OwnerSql(const OwnerSql&) = delete;
    OwnerSql& operator=(const OwnerSql&) = delete;

    bool ok() const;
    // The first value of the statement's result; empty when it has none or failed.
    QString run(const QString& statement);

private:
    const char* m_program;
    PGconn* m_db;
};

}  // namespace zelmo::bench
