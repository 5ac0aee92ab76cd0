#pragma once

#include "db/pg_result.h"
#include "db/sql_params.h"

#include <QByteArray>

#include <chrono>

namespace zelmo::gateway {

// A blocking libpq connection. Statements that fail throw DbError; a dropped connection is reopened
// before the next statement. A statement running longer than the connection's time-out is cancelled.
class PgConnection {
public:
    explicit PgConnection(QByteArray conninfo, std::chrono::milliseconds statementTimeout = std::chrono::seconds(15));
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    void open();
    PgResult exec(const QString& sql, const SqlParams& params = {});
    PGconn* handle() const { return m_conn; }

private:
    QByteArray m_conninfo;
    std::chrono::milliseconds m_statementTimeout;
    PGconn* m_conn = nullptr;
};

}  // namespace zelmo::gateway
