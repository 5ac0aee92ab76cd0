#include "core/data/paged_reader.h"

#include "core/errors/row_type_error.h"

#include <QSet>

#include <optional>

namespace zelmo {
namespace {

// The key as text, so that uuid and integer keys compare alike.
QString keyOf(const Json& row, const std::string& column) {
    const auto it = row.is_object() ? row.find(column) : row.end();
    if (it == row.end() || !(it->is_string() || it->is_number_integer())) {
        throw RowTypeError(QString::fromStdString(column), QStringLiteral("a text or integer key"));
    }
    return QString::fromStdString(it->is_string() ? it->get_ref<const std::string&>() : it->dump());
}

}  // namespace

QCoro::Task<Json> PagedReader::readAll(supabase::QueryBuilder query, QString keyColumn, int pageSize) {
    query.order(keyColumn);
    const std::string key = keyColumn.toStdString();
    Json rows = Json::array();
    QSet<QString> seen;
    for (int from = 0;; from += pageSize) {
        supabase::QueryBuilder page = query;
        page.range(from, from + pageSize - 1);
        Json batch = co_await page.execute();
        const std::size_t size = batch.size();
        for (Json& row : batch) {
            const QString id = keyOf(row, key);
            if (!seen.contains(id)) {
                seen.insert(id);
                rows.push_back(std::move(row));
            }
        }
        if (size < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
}

QCoro::Task<Json> PagedReader::readAllByKey(supabase::QueryBuilder query, QString keyColumn, int pageSize) {
    query.order(keyColumn).limit(pageSize);
    const std::string key = keyColumn.toStdString();
    Json rows = Json::array();
    std::optional<QString> last;
    for (;;) {
        supabase::QueryBuilder page = query;
        if (last) {
            page.lt(keyColumn, *last);
        }
        Json batch = co_await page.execute();
        const std::size_t size = batch.size();
        for (Json& row : batch) {
            last = keyOf(row, key);
            rows.push_back(std::move(row));
        }
        if (size < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
}

}  // namespace zelmo
