/*
 * Reads the cells of a query result as typed values, all by way of bytes(), so SQL NULL becomes
 * empty text, 0 or false and only isNull() tells them apart.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <memory>

namespace zelmo::gateway {

// Owns one libpq result.
class PgResult {
public:
    explicit PgResult(PGresult* result) : m_result(result, &PQclear) {}

    int rows() const { return PQntuples(m_result.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    long long integer(int row, int column) const { return bytes(row, column).toLongLong(); }
    // Text-format results spell true as "t".
    bool boolean(int row, int column) const { return bytes(row, column) == "t"; }
    // A statement without a row count gives empty text, which reads as 0.
    long long affectedRows() const { return QByteArray(PQcmdTuples(m_result.get())).toLongLong(); }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> m_result;
};

}  // namespace zelmo::gateway
