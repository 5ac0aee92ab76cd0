/*
 * Wraps one libpq connection, opened in the constructor and closed in the destructor, and runs
 * statements on it one at a time, blocking.
 */
#include "owner_sql.h"

#include <QByteArray>

#include <cstdio>

namespace zelmo::bench {

// Just the pointer is kept, so the string must outlive the object.
OwnerSql::OwnerSql(const char* program) : m_program(program), m_db(PQconnectdb(qgetenv("ZELMO_BACKEND_DB").constData())) {
    if (!ok()) {
        std::fprintf(stderr, "%s: no connection to the database as its owner (ZELMO_BACKEND_DB)\n", m_program);
    }
}

OwnerSql::~OwnerSql() { PQfinish(m_db); }

bool OwnerSql::ok() const { return PQstatus(m_db) == CONNECTION_OK; }

QString OwnerSql::run(const QString& statement) {
    PGresult* result = PQexec(m_db, statement.toUtf8().constData());
    const bool good = PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!good) {
        std::fprintf(stderr, "%s: %s\n", m_program, PQresultErrorMessage(result));
    }
    // Copied before PQclear frees the result; an SQL NULL also gives empty text.
    const QString text = good && PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    PQclear(result);
    return text;
}

}  // namespace zelmo::bench
