#pragma once

#include "supabase/filter.h"
#include "supabase/request_executor.h"

#include "base/json.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace zelmo::supabase {

struct Order {
    bool ascending = false;
    bool nullsFirst = false;
};

struct UpsertOptions {
    // Columns of the unique constraint to resolve conflicts on; the primary key when empty.
    QStringList onConflict;
    // Keep the existing row instead of merging the new values into it.
    bool ignoreDuplicates = false;
};

// One page of rows and the number of rows matching the filters, whatever the limit or range.
struct CountedRows {
    Json rows;
    qint64 total = 0;
};

// Builds one REST request on a table, view or procedure. Chain the parts, then finish with
// execute() (rows as a JSON array, or null for a write without returning rows), single() (exactly
// one row, else PGRST116) or maybeSingle() (one row or null).
//
//   co_await client.from("profiles").select("id, full_name").eq("id", uid).maybeSingle();
//   co_await client.from("profiles").update({{"full_name", name}}).eq("id", uid).select(columns).single();
class QueryBuilder {
public:
    QueryBuilder(RequestExecutor& executor, QString relation);
    static QueryBuilder rpc(RequestExecutor& executor, const QString& function, Json args);

    // Columns to read, or, after a write, the columns of the written rows to return.
    QueryBuilder& select(const QString& columns = QStringLiteral("*"));
    QueryBuilder& insert(Json rows);
    QueryBuilder& update(Json values);
    QueryBuilder& upsert(Json rows, UpsertOptions options = {});
    QueryBuilder& remove();

    QueryBuilder& filter(const Filter& condition);
    QueryBuilder& eq(const QString& column, FilterValue value) { return filter(Filter::eq(column, std::move(value))); }
    QueryBuilder& neq(const QString& column, FilterValue value) { return filter(Filter::neq(column, std::move(value))); }
    QueryBuilder& gt(const QString& column, FilterValue value) { return filter(Filter::gt(column, std::move(value))); }
    QueryBuilder& gte(const QString& column, FilterValue value) { return filter(Filter::gte(column, std::move(value))); }
    QueryBuilder& lt(const QString& column, FilterValue value) { return filter(Filter::lt(column, std::move(value))); }
    QueryBuilder& lte(const QString& column, FilterValue value) { return filter(Filter::lte(column, std::move(value))); }
    QueryBuilder& like(const QString& column, FilterValue pattern) { return filter(Filter::like(column, std::move(pattern))); }
    QueryBuilder& ilike(const QString& column, FilterValue pattern) { return filter(Filter::ilike(column, std::move(pattern))); }
    QueryBuilder& is(const QString& column, std::optional<bool> value) { return filter(Filter::is(column, value)); }
    QueryBuilder& in(const QString& column, QList<FilterValue> values) { return filter(Filter::in(column, std::move(values))); }
    QueryBuilder& contains(const QString& column, QList<FilterValue> elements) {
        return filter(Filter::contains(column, std::move(elements)));
    }
    QueryBuilder& containedBy(const QString& column, QList<FilterValue> elements) {
        return filter(Filter::containedBy(column, std::move(elements)));
    }
    QueryBuilder& overlaps(const QString& column, QList<FilterValue> elements) {
        return filter(Filter::overlaps(column, std::move(elements)));
    }
    // Rows matching any of the conditions.
    QueryBuilder& orWhere(QList<Filter> conditions) { return filter(Filter::anyOf(std::move(conditions))); }
    // A condition on the rows of an embed, named by its alias or name (dots for nesting); on an
    // "!inner" embed it also drops the parents left without a matching row.
    QueryBuilder& filterEmbedded(const QString& embed, const Filter& condition);

    // Default: descending, nulls last.
    QueryBuilder& order(const QString& column, Order order = {});
    QueryBuilder& limit(int count);
    // Rows from..to, both inclusive, counted from 0.
    QueryBuilder& range(int from, int to);

    QCoro::Task<Json> execute() const;
    QCoro::Task<Json> single() const;
    QCoro::Task<Json> maybeSingle() const;
    // The rows of execute() plus the exact number of matching rows (Prefer: count=exact).
    QCoro::Task<CountedRows> executeWithCount() const;
    // Only the exact number of matching rows: a HEAD request, no rows are sent.
    QCoro::Task<qint64> count() const;

    // The request execute() would send (exposed for tests and diagnostics).
    HttpRequest request(bool singleObject = false) const;
    QueryParams queryParams() const;

private:
    enum class Cardinality { Many, One, AtMostOne };

    HttpRequest countingRequest(const QByteArray& method) const;
    static QCoro::Task<Json> run(RequestExecutor* executor, HttpRequest request, Cardinality cardinality);
    static QCoro::Task<CountedRows> runCounted(RequestExecutor* executor, HttpRequest request);
    static QCoro::Task<qint64> runCount(RequestExecutor* executor, HttpRequest request);
    static Json rowsOf(const HttpResponse& response, Cardinality cardinality);

    RequestExecutor* m_executor;
    QString m_path;
    QByteArray m_method = "GET";
    std::optional<QString> m_select;
    QueryParams m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
    std::optional<int> m_offset;
    std::optional<Json> m_body;
    QStringList m_prefer;
    QStringList m_onConflict;
    QStringList m_columns;
};

}  // namespace zelmo::supabase
