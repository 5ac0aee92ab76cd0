#include "core/data/paged_reader.h"

#include "core/errors/row_type_error.h"

#include "supabase/order_direction.h"

#include <QSet>

#include <optional>
#include <vector>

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

// Appends the rows of `batch` not seen before (a row pushed into the next page by an insert ahead of
// it comes twice); tells how many rows the batch held.
std::size_t appendUnseen(Json& rows, QSet<QString>& seen, Json batch, const std::string& key) {
    const std::size_t size = batch.size();
    for (Json& row : batch) {
        const QString id = keyOf(row, key);
        if (!seen.contains(id)) {
            seen.insert(id);
            rows.push_back(std::move(row));
        }
    }
    return size;
}

QCoro::Task<Json> readPage(supabase::QueryBuilder query, int from, int pageSize) {
    query.range(from, from + pageSize - 1);
    QCoro::Task<Json> page = query.execute();
    co_return co_await std::move(page);
}

// One page of the rows whose key lies in [lower, upper) (an absent bound: no bound), the highest
// keys first. `query` is already ordered by the key and limited to a page.
QCoro::Task<Json> readKeyPage(supabase::QueryBuilder query, QString keyColumn, std::optional<QString> lower,
                              std::optional<QString> upper) {
    if (lower) {
        query.gte(keyColumn, *lower);
    }
    if (upper) {
        query.lt(keyColumn, *upper);
    }
    QCoro::Task<Json> page = query.execute();
    co_return co_await std::move(page);
}

// Every row whose key lies in [lower, upper), by key descending, each page starting below the last
// key read.
QCoro::Task<Json> readKeyRange(supabase::QueryBuilder query, QString keyColumn, std::optional<QString> lower,
                               std::optional<QString> upper, int pageSize) {
    const std::string key = keyColumn.toStdString();
    Json rows = Json::array();
    for (;;) {
        QCoro::Task<Json> read = readKeyPage(query, keyColumn, lower, upper);
        Json batch = co_await std::move(read);
        const std::size_t size = batch.size();
        for (Json& row : batch) {
            upper = keyOf(row, key);
            rows.push_back(std::move(row));
        }
        if (size < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
}

// The uuid `slice` / `slices` of the way from the lowest uuid to `below`, counted on its first 32 bits.
QString uuidBoundary(const QString& below, int slice, int slices) {
    const quint64 head = below.left(8).toULongLong(nullptr, 16) * quint64(slice) / quint64(slices);
    return QStringLiteral("%1-0000-0000-0000-000000000000").arg(head, 8, 16, QLatin1Char('0'));
}

}  // namespace

QCoro::Task<Json> PagedReader::readAll(supabase::QueryBuilder query, QString keyColumn, int pageSize) {
    query.order(keyColumn, supabase::descending);
    const std::string key = keyColumn.toStdString();
    Json rows = Json::array();
    QSet<QString> seen;
    for (int from = 0;; from += pageSize) {
        supabase::QueryBuilder page = query;
        page.range(from, from + pageSize - 1);
        Json batch = co_await page.execute();
        if (appendUnseen(rows, seen, std::move(batch), key) < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
}

QCoro::Task<Json> PagedReader::readAllExpecting(supabase::QueryBuilder query, QString keyColumn, int expectedRows,
                                                int pageSize) {
    query.order(keyColumn, supabase::descending);
    const std::string key = keyColumn.toStdString();
    std::vector<QCoro::Task<Json>> pages;
    const int together = std::max(expectedRows, 0) / pageSize + 1;
    for (int page = 0; page < together; ++page) {
        pages.push_back(readPage(query, page * pageSize, pageSize));
    }
    Json rows = Json::array();
    QSet<QString> seen;
    for (QCoro::Task<Json>& page : pages) {
        Json batch = co_await std::move(page);
        if (appendUnseen(rows, seen, std::move(batch), key) < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
    for (int from = together * pageSize;; from += pageSize) {
        QCoro::Task<Json> page = readPage(query, from, pageSize);
        Json batch = co_await std::move(page);
        if (appendUnseen(rows, seen, std::move(batch), key) < static_cast<std::size_t>(pageSize)) {
            co_return rows;
        }
    }
}

QCoro::Task<Json> PagedReader::readAllByKey(supabase::QueryBuilder query, QString keyColumn, int pageSize) {
    query.order(keyColumn, supabase::descending).limit(pageSize);
    QCoro::Task<Json> read = readKeyRange(std::move(query), std::move(keyColumn), std::nullopt, std::nullopt, pageSize);
    co_return co_await std::move(read);
}

QCoro::Task<Json> PagedReader::readAllByUuidKey(supabase::QueryBuilder query, QString keyColumn, int chains, int pageSize) {
    query.order(keyColumn, supabase::descending).limit(pageSize);
    const std::string key = keyColumn.toStdString();
    // The first page alone, so that what fits one page costs one request.
    QCoro::Task<Json> first = readKeyPage(query, keyColumn, std::nullopt, std::nullopt);
    Json rows = co_await std::move(first);
    if (rows.size() < static_cast<std::size_t>(pageSize)) {
        co_return rows;
    }
    const QString below = keyOf(rows.back(), key);
    chains = std::max(chains, 1);
    // The rest cut into slices, the highest first, as the rows come by key descending.
    std::vector<QCoro::Task<Json>> slices;
    for (int slice = chains - 1; slice >= 0; --slice) {
        const std::optional<QString> lower = slice > 0 ? std::optional(uuidBoundary(below, slice, chains)) : std::nullopt;
        const QString upper = slice < chains - 1 ? uuidBoundary(below, slice + 1, chains) : below;
        slices.push_back(readKeyRange(query, keyColumn, lower, upper, pageSize));
    }
    for (QCoro::Task<Json>& slice : slices) {
        Json part = co_await std::move(slice);
        for (Json& row : part) {
            rows.push_back(std::move(row));
        }
    }
    co_return rows;
}

}  // namespace zelmo
