#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::supabase {

// The rows of a table stream: replaced by a full read, then kept current change by change, matched
// on the primary key. The snapshot is ordered (when an order column is set) and cut to the limit.
class StreamRows {
public:
    StreamRows(QStringList primaryKey, std::optional<QString> orderColumn, bool ascending, std::optional<int> limit);

    void replaceAll(const Json& rows);
    // INSERT or UPDATE: replaces the row with the same key, else appends it.
    void upsert(const Json& row);
    // DELETE: removes the row with the key of `oldRow`; false when there was none.
    bool remove(const Json& oldRow);

    // Stable-sorted by the order column (numbers by value, strings by text, anything else or mixed
    // kinds counted equal), then the first `limit` rows.
    Json snapshot() const;

private:
    bool sameKey(const Json& a, const Json& b) const;

    QStringList m_primaryKey;
    std::optional<QString> m_orderColumn;
    bool m_ascending;
    std::optional<int> m_limit;
    Json m_rows = Json::array();
};

}  // namespace zelmo::supabase
