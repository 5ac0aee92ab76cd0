#pragma once

#include "db/pg_result.h"
#include "db/sql_params.h"

#include <QByteArray>

namespace zelmo::gateway {

// A blocking libpq connection. Statements that fail throw DbError; a dropped connection is reopened
// before the next statement.
class PgConnection {
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    void open();
    PgResult exec(const QString& sql, const SqlParams& params = {});
    PGconn* handle() const { return m_conn; }

private:
    QByteArray m_conninfo;
    PGconn* m_conn = nullptr;
};

}  // namespace zelmo::gateway
