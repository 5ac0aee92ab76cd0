/*
 * Keeps the rows of a table in memory, matched by primary key, and hands out ordered and limited
 * copies. replaceAll() sets the whole content, upsert() and remove() apply single changes to it,
 * and snapshot() sorts and cuts a copy. The stored rows themselves are not cut to the limit, so a
 * row beyond it can move up once an earlier one is removed.
 */
#include "supabase/stream_rows.h"

#include <algorithm>
#include <vector>

namespace zelmo::supabase {
namespace {

// <0, 0, >0 like a three-way comparison; values of different or unordered kinds compare equal.
int compareValues(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.is_string() && b.is_string()) {
        // Compares bytes without regard to locale, so "Z" comes before "a".
        return a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    }
    return 0;
}

}  // namespace

StreamRows::StreamRows(QStringList primaryKey, std::optional<QString> orderColumn, bool ascending,
                       std::optional<int> limit)
    : m_primaryKey(std::move(primaryKey)), m_orderColumn(std::move(orderColumn)), m_ascending(ascending),
      m_limit(limit) {}

// A key column absent from either row counts as a mismatch. contains() has to be asked first,
// because operator[] on a const Json needs the key to exist.
bool StreamRows::sameKey(const Json& a, const Json& b) const {
    return std::all_of(m_primaryKey.begin(), m_primaryKey.end(), [&](const QString& column) {
        const std::string key = column.toStdString();
        return a.contains(key) && b.contains(key) && a[key] == b[key];
    });
}

void StreamRows::replaceAll(const Json& rows) {
    m_rows = rows.is_array() ? rows : Json::array();
}

void StreamRows::upsert(const Json& row) {
    for (Json& existing : m_rows) {
        if (sameKey(existing, row)) {
            // The new row takes the old one's position, which decides ties in the stable sort of
            // snapshot().
            existing = row;
            return;
        }
    }
    m_rows.push_back(row);
}

bool StreamRows::remove(const Json& oldRow) {
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (sameKey(*it, oldRow)) {
            m_rows.erase(it);
            return true;
        }
    }
    return false;
}

Json StreamRows::snapshot() const {
    std::vector<Json> rows(m_rows.begin(), m_rows.end());
    if (m_orderColumn) {
        const std::string column = m_orderColumn->toStdString();
        const auto valueOf = [&](const Json& row) { return row.contains(column) ? row[column] : Json(nullptr); };
        std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
            const int order = compareValues(valueOf(a), valueOf(b));
            return m_ascending ? order < 0 : order > 0;
        });
    }
    if (m_limit && static_cast<int>(rows.size()) > *m_limit) {
        // With a limit of 2, five rows are cut to the first two in sorted order. A negative limit
        // is raised to 0 first, as the cast would turn it into a huge size.
        rows.resize(static_cast<size_t>(std::max(*m_limit, 0)));
    }
    return Json(rows);
}

}  // namespace zelmo::supabase
