/*
 * Collects the parts of a PostgREST request through chained calls and turns the replies into JSON
 * rows or a row count. The calls store method, body, filters, ordering and preferences; execute(),
 * single(), maybeSingle() and the counting calls assemble an HttpRequest from that state and pass
 * it to a static coroutine. The coroutine sends it through fetch(), which throws PostgrestError
 * for a failed reply, and hands a good one to rowsOf() or totalOf(). A call that sets the method
 * must come before select(), because select() looks at the method and the write calls replace the
 * preferences.
 */
#include "supabase/query_builder.h"

#include "supabase/error_parsing.h"
#include "supabase/select_list.h"

#include <algorithm>

namespace zelmo::supabase {
namespace {

constexpr const char* kObjectMediaType = "application/vnd.pgrst.object+json";

// True only for a 401 that carries one of these two PostgREST codes, so a 401 for another reason
// is not retried. fetch() gives this check to the executor, which calls it on the first reply.
bool isRejectedToken(const HttpResponse& response) {
    if (response.status != 401) {
        return false;
    }
    const std::optional<QString> code = postgrestErrorFrom(response).code();
    return code == QStringLiteral("PGRST301") || code == QStringLiteral("PGRST303");
}

// The union of the keys of an array of objects when the objects do not all have the same keys (the
// server then needs `columns`); empty otherwise.
QStringList columnsOfNonUniform(const Json& rows) {
    // A lone object or an empty array has no key sets to compare, so it yields no column list.
    if (!rows.is_array() || rows.empty()) {
        return {};
    }
    QStringList all;
    QList<QStringList> keySets;
    for (const Json& row : rows) {
        QStringList keys;
        for (const auto& item : row.items()) {
            const QString key = QString::fromStdString(item.key());
            keys.append(key);
            if (!all.contains(key)) {
                all.append(key);
            }
        }
        // Sorting makes the comparison below independent of key order. Rows with the keys {a, b}
        // and {a} give the lists [a, b] and [a], which differ, so the result is [a, b]; two rows
        // with {a, b} give an empty result.
        keys.sort();
        keySets.append(keys);
    }
    const bool uniform = std::all_of(keySets.begin(), keySets.end(), [&](const QStringList& keys) {
        return keys == keySets.front();
    });
    return uniform ? QStringList() : all;
}

// Uses the code and the 406 status that PostgREST itself reports when an object was requested and
// the row count is not one, so callers can treat both cases alike.
PostgrestError notExactlyOne(qsizetype rows) {
    return PostgrestError(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                          QStringLiteral("PGRST116"),
                          QStringLiteral("The result contains %1 rows").arg(rows).toStdString(), std::nullopt, 406);
}

// The request is taken by value so that the coroutine owns it while suspended; the executor is
// only pointed to and must outlive the task. A reply that is still not ok after the executor's
// possible retry becomes an exception here, which lets the callers read the reply without checking
// its status.
QCoro::Task<HttpResponse> fetch(RequestExecutor* executor, HttpRequest request) {
    HttpResponse response = co_await executor->send(std::move(request), RequestExecutor::Bearer::Session, isRejectedToken);
    if (!response.ok()) {
        throw postgrestErrorFrom(response);
    }
    co_return response;
}

// The number after "/" in Content-Range ("0-24/3573", "*/0").
qint64 totalOf(const HttpResponse& response) {
    const QByteArray range = response.header("Content-Range");
    bool ok = false;
    const qint64 total = range.mid(range.lastIndexOf('/') + 1).toLongLong(&ok);
    if (!range.contains('/') || !ok || total < 0) {
        throw PostgrestError(QStringLiteral("The server did not report a row count"), std::nullopt, nullptr,
                             std::nullopt, response.status);
    }
    return total;
}

}  // namespace

QueryBuilder::QueryBuilder(RequestExecutor& executor, QString relation)
    : m_executor(&executor), m_path(QStringLiteral("/rest/v1/") + percentEncode(relation)) {}

QueryBuilder QueryBuilder::rpc(RequestExecutor& executor, const QString& function, Json args) {
    QueryBuilder builder(executor, function);
    // Replaces the table path set by the constructor. The arguments travel as the JSON body of a
    // POST.
    builder.m_path = QStringLiteral("/rest/v1/rpc/") + percentEncode(function);
    builder.m_method = "POST";
    builder.m_body = std::move(args);
    return builder;
}

QueryBuilder& QueryBuilder::select(const QString& columns) {
    m_select = SelectList::normalize(columns);
    // A write asks for return=minimal at first; choosing columns swaps that for
    // return=representation, so the affected rows come back. Other preferences, such as the
    // resolution of an upsert, stay in the list, and a second select() adds nothing twice.
    if (m_method != "GET") {
        m_prefer.removeAll(QStringLiteral("return=minimal"));
        if (!m_prefer.contains(QStringLiteral("return=representation"))) {
            m_prefer.append(QStringLiteral("return=representation"));
        }
    }
    return *this;
}

QueryBuilder& QueryBuilder::insert(Json rows) {
    m_method = "POST";
    // Has to read the rows before the next line moves them away.
    m_columns = columnsOfNonUniform(rows);
    m_body = std::move(rows);
    m_prefer = {QStringLiteral("return=minimal")};
    return *this;
}

QueryBuilder& QueryBuilder::update(Json values) {
    m_method = "PATCH";
    m_body = std::move(values);
    m_prefer = {QStringLiteral("return=minimal")};
    return *this;
}

QueryBuilder& QueryBuilder::upsert(Json rows, UpsertOptions options) {
    insert(std::move(rows));
    // insert() resets the preference list, so the resolution can be added only after it. The
    // header then reads, for example, "resolution=merge-duplicates,return=minimal".
    m_prefer.prepend(options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                              : QStringLiteral("resolution=merge-duplicates"));
    m_onConflict = std::move(options.onConflict);
    return *this;
}

QueryBuilder& QueryBuilder::remove() {
    m_method = "DELETE";
    m_prefer = {QStringLiteral("return=minimal")};
    return *this;
}

QueryBuilder& QueryBuilder::filter(const Filter& condition) {
    m_filters.append(condition.toParam());
    return *this;
}

// Prefixes the key with the embedded relation: the key id under the embed items becomes items.id,
// which filters the embedded rows and not the outer ones.
QueryBuilder& QueryBuilder::filterEmbedded(const QString& embed, const Filter& condition) {
    auto [key, value] = condition.toParam();
    m_filters.append({embed + QLatin1Char('.') + key, std::move(value)});
    return *this;
}

// Each call appends a further sort key, the first one having the highest priority. The place of
// nulls is always spelled out, so it does not depend on the server's default.
QueryBuilder& QueryBuilder::order(const QString& column, Order order) {
    m_order.append(quoteColumn(column) + (order.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                   (order.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
    return *this;
}

QueryBuilder& QueryBuilder::limit(int count) {
    m_limit = count;
    return *this;
}

// Both ends are inclusive and count from zero: range(10, 19) gives offset 10 and limit 19 - 10 + 1
// = 10. It shares m_limit with limit(), so the later of the two calls decides the row count.
QueryBuilder& QueryBuilder::range(int from, int to) {
    m_offset = from;
    m_limit = to - from + 1;
    return *this;
}

QueryParams QueryBuilder::queryParams() const {
    QueryParams params;
    // Only a GET falls back to "*"; writes and the HEAD of count() go without the parameter unless
    // select() was called.
    if (m_select) {
        params.append({QStringLiteral("select"), *m_select});
    } else if (m_method == "GET") {
        params.append({QStringLiteral("select"), QStringLiteral("*")});
    }
    if (!m_columns.isEmpty()) {
        QStringList quoted;
        for (const QString& column : m_columns) {
            quoted.append(quoteListValue(column));
        }
        params.append({QStringLiteral("columns"), quoted.join(QLatin1Char(','))});
    }
    if (!m_onConflict.isEmpty()) {
        params.append({QStringLiteral("on_conflict"), m_onConflict.join(QLatin1Char(','))});
    }
    params.append(m_filters);
    if (!m_order.isEmpty()) {
        params.append({QStringLiteral("order"), m_order.join(QLatin1Char(','))});
    }
    if (m_limit) {
        params.append({QStringLiteral("limit"), QString::number(*m_limit)});
    }
    if (m_offset) {
        params.append({QStringLiteral("offset"), QString::number(*m_offset)});
    }
    return params;
}

HttpRequest QueryBuilder::request(bool singleObject) const {
    HttpRequest request;
    request.method = m_method;
    request.url = m_executor->url(m_path, queryParams());
    // The object media type makes the server answer with a bare object, or with an error when the
    // result is not exactly one row.
    request.setHeader("Accept", singleObject ? kObjectMediaType : "application/json");
    if (m_body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(m_body->dump());
    }
    if (!m_prefer.isEmpty()) {
        request.setHeader("Prefer", m_prefer.join(QLatin1Char(',')).toLatin1());
    }
    return request;
}

QCoro::Task<Json> QueryBuilder::execute() const {
    return run(m_executor, request(), Cardinality::Many);
}

QCoro::Task<Json> QueryBuilder::single() const {
    return run(m_executor, request(true), Cardinality::One);
}

// Asks for an ordinary array and leaves the counting to rowsOf(), because the object media type
// would turn an empty result into an error.
QCoro::Task<Json> QueryBuilder::maybeSingle() const {
    return run(m_executor, request(), Cardinality::AtMostOne);
}

// Works on a copy, so this builder keeps its own method and preferences. The count=exact
// preference makes the server put the total into Content-Range, where totalOf() reads it.
HttpRequest QueryBuilder::countingRequest(const QByteArray& method) const {
    QueryBuilder counting = *this;
    counting.m_method = method;
    counting.m_prefer.append(QStringLiteral("count=exact"));
    return counting.request();
}

QCoro::Task<CountedRows> QueryBuilder::executeWithCount() const {
    return runCounted(m_executor, countingRequest(m_method));
}

QCoro::Task<qint64> QueryBuilder::count() const {
    return runCount(m_executor, countingRequest("HEAD"));
}

// Uses no member of the builder: the request is complete before the coroutine starts, so the
// builder may be gone by the time the reply arrives.
QCoro::Task<Json> QueryBuilder::run(RequestExecutor* executor, HttpRequest request, Cardinality cardinality) {
    co_return rowsOf(co_await fetch(executor, std::move(request)), cardinality);
}

QCoro::Task<CountedRows> QueryBuilder::runCounted(RequestExecutor* executor, HttpRequest request) {
    const HttpResponse response = co_await fetch(executor, std::move(request));
    co_return CountedRows{rowsOf(response, Cardinality::Many), totalOf(response)};
}

QCoro::Task<qint64> QueryBuilder::runCount(RequestExecutor* executor, HttpRequest request) {
    co_return totalOf(co_await fetch(executor, std::move(request)));
}

Json QueryBuilder::rowsOf(const HttpResponse& response, Cardinality cardinality) {
    // A write with return=minimal has no body, which is reported as JSON null. For single() the
    // same emptiness means that the one required row is absent.
    if (response.body.isEmpty()) {
        if (cardinality == Cardinality::One) {
            throw notExactlyOne(0);
        }
        return Json(nullptr);
    }
    // The last argument turns parse exceptions off; malformed text gives a discarded value, which
    // becomes a PostgrestError like other failures.
    Json body = Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
    if (body.is_discarded()) {
        throw PostgrestError(QStringLiteral("The server sent a reply that is not JSON"), std::nullopt, nullptr,
                             std::nullopt, response.status);
    }
    // For maybeSingle() an empty array becomes null, [x] becomes x, and two or more rows throw.
    if (cardinality == Cardinality::AtMostOne && body.is_array()) {
        if (body.size() > 1) {
            throw notExactlyOne(static_cast<qsizetype>(body.size()));
        }
        return body.empty() ? Json(nullptr) : body.front();
    }
    return body;
}

}  // namespace zelmo::supabase
