/*
 * Runs SQL over one blocking libpq connection and turns failures into DbError. exec() connects on
 * demand through open(), and open() configures the new session by calling exec() again, which goes
 * straight through because the status is then good. Both work on m_conn, which is null until the
 * first open().
 */
#include "db/pg_connection.h"

#include "db/db_error.h"

namespace zelmo::gateway {
namespace {

std::optional<QString> field(const PGresult* result, int code) {
    const char* value = PQresultErrorField(result, code);
    if (value == nullptr) {
        return std::nullopt;
    }
    return QString::fromUtf8(value);
}

}  // namespace

PgConnection::PgConnection(QByteArray conninfo, std::chrono::milliseconds statementTimeout)
    : m_conninfo(std::move(conninfo)), m_statementTimeout(statementTimeout) {}

PgConnection::~PgConnection() {
    if (m_conn != nullptr) {
        PQfinish(m_conn);
    }
}

void PgConnection::open() {
    if (m_conn != nullptr) {
        PQfinish(m_conn);
    }
    m_conn = PQconnectdb(m_conninfo.constData());
    // A failed handle is kept: PQerrorMessage still needs it, and the next open() frees it.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        throw DbError(QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }
    // JSON output of timestamps is UTC everywhere; runaway statements are cut off.
    exec(QStringLiteral("set timezone = 'UTC'; set statement_timeout = %1").arg(m_statementTimeout.count()));
}

PgResult PgConnection::exec(const QString& sql, const SqlParams& params) {
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        open();
    }
    const QByteArray text = sql.toUtf8();
    const auto& values = params.values();
    PGresult* raw = nullptr;
    // Without values PQexec is used; it accepts several statements in one string, which the two
    // settings in open() need and PQexecParams refuses.
    if (values.empty()) {
        raw = PQexec(m_conn, text.constData());
    } else {
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        pointers.reserve(values.size());
        lengths.reserve(values.size());
        for (const auto& value : values) {
            // A null pointer binds SQL NULL, while an empty value binds an empty string.
            pointers.push_back(value ? value->constData() : nullptr);
            lengths.push_back(value ? int(value->size()) : 0);
        }
        raw = PQexecParams(m_conn, text.constData(), int(values.size()), nullptr, pointers.data(),
                           lengths.data(), nullptr, 0);
    }
    // Owned before the status check, so the throws below free it as well.
    PgResult result(raw);
    const auto status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // An error without an SQLSTATE came from libpq itself, such as a lost connection; a null
        // result is treated the same.
        if (raw == nullptr || PQresultErrorField(raw, PG_DIAG_SQLSTATE) == nullptr) {
            throw DbError(QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        }
        throw DbError(*field(raw, PG_DIAG_SQLSTATE), field(raw, PG_DIAG_MESSAGE_PRIMARY).value_or(QString()),
                      field(raw, PG_DIAG_MESSAGE_DETAIL), field(raw, PG_DIAG_MESSAGE_HINT));
    }
    return result;
}

}  // namespace zelmo::gateway
