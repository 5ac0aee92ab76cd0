/*
 * Copies one cell by its reported length; SQL NULL reads as an empty array.
 */
#include "db/pg_result.h"

namespace zelmo::gateway {

QByteArray PgResult::bytes(int row, int column) const {
    if (isNull(row, column)) {
        return {};
    }
    return QByteArray(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
}

}  // namespace zelmo::gateway
