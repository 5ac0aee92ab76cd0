/*
 * Turns HTTP requests on tables, views and functions into SQL run under the caller's identity, and
 * shapes the resulting rows into replies. A request goes from authentication through `answer` and
 * `route` to `read`, `write` or `rpc`, which build the SQL, open a transaction, execute and
 * commit. Refusals are thrown from whichever step finds them, and `answer` turns them into
 * replies. When writing or calling a function, checks on the result come before the commit,
 * because an exception at that point leaves the transaction uncommitted.
 */
#include "rest/rest_service.h"

#include "http/json_text.h"
#include "rest/db_error_mapper.h"
#include "rest/query_builder.h"
#include "rest/query_parser.h"
#include "rest/rest_error.h"
#include "rest/row_window.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace zelmo::gateway {
namespace {

const QByteArray kObjectType = "application/vnd.pgrst.object+json";

struct Payload {
    QByteArray rows;  // always a JSON array
    // Empty when the body is an empty array and the request names no columns itself.
    QStringList columns;
};

// Validates a write body and lists the columns it sets.
Payload payload(const QByteArray& body, const QStringList& explicitColumns, bool objectOnly) {
    Json value = JsonText::parse(body);
    // With `objectOnly` set, as for PATCH, an array is refused even when it holds a single object.
    if (value.is_discarded() || !(value.is_object() || (value.is_array() && !objectOnly))) {
        throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }
    // A lone object becomes a one-element array, so {"a":1} and [{"a":1}] yield the same rows and
    // columns.
    if (value.is_object()) {
        value = Json::array({value});
    }
    Payload result;
    // Columns named by the request win over the body's keys, and the rows are then not compared
    // with each other.
    if (!explicitColumns.isEmpty()) {
        result.columns = explicitColumns;
    } else if (!value.empty()) {
        // The first row's keys become the columns, and the other rows must have the same set in
        // whatever order: [{"a":1,"b":2},{"b":3,"a":4}] passes, [{"a":1},{"a":1,"b":2}] gives 400.
        // A first element that is not an object is caught by the loop below, which starts from
        // that same element.
        QSet<QString> first;
        for (const auto& [key, unused] : value.front().items()) {
            result.columns << QString::fromStdString(key);
            first.insert(QString::fromStdString(key));
        }
        for (const Json& row : value) {
            QSet<QString> keys;
            if (!row.is_object()) {
                throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
            }
            for (const auto& [key, unused] : row.items()) {
                keys.insert(QString::fromStdString(key));
            }
            if (keys != first) {
                throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
            }
        }
    }
    result.rows = QByteArray::fromStdString(value.dump());
    return result;
}

QByteArray contentRange(long long offset, long long rows, std::optional<long long> total) {
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows == 0) {
        return "*/" + totalText;
    }
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + rows - 1) + '/' + totalText;
}

}  // namespace

// A substring match, so the media type is also found within a longer Accept list or with
// parameters after it.
bool RestService::wantsObject(const HttpRequest& request) {
    return request.header("accept").contains(kObjectType);
}

// Refuses zero rows as well as two or more. Callers that change data must call this before
// committing.
void RestService::requireOne(const Outcome& outcome) {
    if (outcome.count != 1) {
        throw RestError(406, QStringLiteral("PGRST116"),
                        QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                        QStringLiteral("The result contains %1 rows").arg(outcome.count));
    }
}

// Relies on the column order of the built statement: row count, all rows as an array, the first
// row, the inserted flag, and the answer's size in bytes. A null array marks an answer over the
// bound, and the size column then feeds the error detail. No result row at all counts as zero
// rows.
RestService::Outcome RestService::run(Transaction& tx, const QString& sql, const SqlParams& params) const {
    const PgResult result = tx.exec(sql, params);
    if (result.rows() == 0) {
        return {};
    }
    // Thrown before a write commits, so a write whose answer is refused is not made either.
    if (result.isNull(0, 1)) {
        const qint64 size = result.text(0, 4).toLongLong();
        throw RestError(500, QStringLiteral("54000"),
                        QStringLiteral("The answer is larger than one request may be answered with (%1 bytes)").arg(m_bounds.maxAnswerBytes),
                        QStringLiteral("It holds %1 bytes").arg(size),
                        QStringLiteral("Ask for fewer rows (limit, filters) or fewer columns and embeds (select)."));
    }
    return {result.integer(0, 0), result.bytes(0, 1), result.bytes(0, 2), result.boolean(0, 3)};
}

// Without an identity the request stops here with a 401, before a transaction is opened.
HttpReply RestService::handle(const HttpRequest& request) {
    const auto auth = m_authenticator.authenticate(request);
    if (!auth.identity) {
        return refusal(auth);
    }
    return answer(request, *auth.identity);
}

HttpReply RestService::refusal(const RequestAuthenticator::Outcome& auth) {
    HttpReply reply = RestError(401, QStringLiteral("PGRST301"), auth.message).reply();
    reply.with("WWW-Authenticate",
               QByteArray("Bearer error=\"invalid_token\", error_description=\"") + auth.message.toUtf8() + '"');
    return reply;
}

HttpReply RestService::answer(const HttpRequest& request, const Identity& identity) {
    try {
        // The two specific handlers come before the general one, so that database and request
        // errors keep their own status and code instead of collapsing into a 500. The mapper is
        // also told whether the caller is anonymous.
        return route(request, identity);
    } catch (const RestError& error) {
        return error.reply();
    } catch (const DbError& error) {
        return DbErrorMapper::map(error, identity.role == QLatin1String("anon")).reply();
    } catch (const std::exception&) {
        // A fault of this service's own: the request fails in the service's shape, nothing of it is logged.
        std::fprintf(stderr, "zelmo-gateway: rest %s: unexpected failure\n", qPrintable(request.method));
        return RestError(500, QStringLiteral("XX000"), QStringLiteral("The request could not be completed.")).reply();
    }
}

bool RestService::readsOnly(const HttpRequest& request) {
    if (request.method != QLatin1String("GET") && request.method != QLatin1String("HEAD")) {
        return false;
    }
    // Splits the path just as `route` does, so both agree on what is a function call. The path
    // "rpc" alone is one segment and therefore counts as a table name.
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !(segments.size() == 2 && segments[0] == QLatin1String("rpc"));
}

HttpReply RestService::route(const HttpRequest& request, const Identity& identity) {
    const bool reading = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    // Reads name their schema in Accept-Profile, other methods in Content-Profile. With neither
    // sent, the catalog's schema applies.
    const QByteArray profile = request.header(reading ? "accept-profile" : "content-profile");
    if (!profile.isEmpty() && QString::fromUtf8(profile) != m_catalog.schema()) {
        throw RestError(406, QStringLiteral("PGRST106"),
                        QStringLiteral("The schema must be one of the following: %1").arg(m_catalog.schema()));
    }
    // Splitting comes before percent-decoding, so an escaped slash stays inside a name. Empty
    // parts are skipped, so "/orders/" equals "/orders".
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() == 2 && segments[0] == QLatin1String("rpc")) {
        // HEAD counts as reading above, but a function call accepts just GET and POST, so HEAD
        // ends in 405 here.
        const bool get = request.method == QLatin1String("GET");
        if (!get && request.method != QLatin1String("POST")) {
            throw RestError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
        }
        // The flag is true for GET alone, where `rpc` takes the function's arguments from the
        // parsed query rather than from the body.
        return rpc(request, identity, QUrl::fromPercentEncoding(segments[1].toUtf8()), QueryParser::parse(request.query, get));
    }
    if (segments.size() != 1) {
        throw RestError(404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"));
    }
    const QString name = QUrl::fromPercentEncoding(segments[0].toUtf8());
    // The lookup precedes query parsing, so an unknown table answers 404 whatever its query string
    // holds.
    const TableInfo* table = m_catalog.table(name);
    if (table == nullptr) {
        throw RestError(404, QStringLiteral("42P01"),
                        QStringLiteral("relation \"%1.%2\" does not exist").arg(m_catalog.schema(), name));
    }
    const RestQuery query = QueryParser::parse(request.query, false);
    return reading ? read(request, identity, *table, query) : write(request, identity, *table, query);
}

HttpReply RestService::read(const HttpRequest& request, const Identity& identity, const TableInfo& table,
                            const RestQuery& query) {
    PreferHeader prefer(request.header("prefer"));
    // Works on a copy because the effective window replaces the root offset and limit. This must
    // happen before the builder is constructed, so that the SQL and the Content-Range header
    // describe the same rows.
    RestQuery windowed = query;
    Shape& root = windowed.shapes[QString()];
    const RowWindow window = RowWindow::of(request.header("range"), request.header("range-unit"), root.offset, root.limit);
    root.offset = window.offset;
    root.limit = window.limit;
    SqlParams params;
    QueryBuilder builder(m_catalog, windowed, params, m_bounds);
    const QString sql = builder.read(table);
    Transaction tx(m_connection, identity, true, request.method, request.path);
    const Outcome outcome = run(tx, sql, params);
    std::optional<long long> total;
    if (prefer.value(QStringLiteral("count")) == QLatin1String("exact")) {
        prefer.apply(QStringLiteral("count"));
        // The count is a separate statement and needs its own parameter list, since placeholders
        // belong to the list they were added to. It runs in the same transaction, under the same
        // identity.
        SqlParams countParams;
        QueryBuilder counter(m_catalog, windowed, countParams, m_bounds);
        total = tx.exec(counter.count(table), countParams).integer(0, 0);
    }
    tx.commit();
    if (total && window.offset > *total) {
        RestError error(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                        QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(window.offset).arg(*total));
        HttpReply reply = error.reply();
        reply.with("Content-Range", "*/" + QByteArray::number(*total));
        return reply;
    }
    HttpReply reply;
    // With a count, a reply holding fewer rows than there are is partial, as the hosted service answers.
    reply.status = total && outcome.count < *total ? 206 : 200;
    if (wantsObject(request)) {
        // Runs after the commit, unlike in `write`, because a read leaves nothing to roll back.
        requireOne(outcome);
        reply.contentType = kObjectType + "; charset=utf-8";
        reply.body = outcome.first;
    } else {
        reply.body = outcome.array;
    }
    // HEAD runs the same query as GET, so status and headers match and just the body is dropped.
    if (request.method == QLatin1String("HEAD")) {
        reply.body.clear();
    }
    reply.with("Content-Range", contentRange(window.offset, outcome.count, total));
    if (!prefer.applied().isEmpty()) {
        reply.with("Preference-Applied", prefer.applied());
    }
    return reply;
}

HttpReply RestService::write(const HttpRequest& request, const Identity& identity, const TableInfo& table,
                             const RestQuery& query) {
    // Anyone holding the public key may post megabytes: what its role may not write is refused before
    // the body is parsed and sent, as the database would refuse it.
    static const QHash<QString, QString> kPrivileges{{QStringLiteral("POST"), QStringLiteral("INSERT")},
                                                      {QStringLiteral("PATCH"), QStringLiteral("UPDATE")},
                                                      {QStringLiteral("DELETE"), QStringLiteral("DELETE")}};
    // The allowed writes were read from the grants when the catalog was loaded. A method missing
    // from the table above, such as PUT, passes this test and gets 405 further down.
    if (identity.role == QLatin1String("anon") && kPrivileges.contains(request.method) &&
        !table.anonymousWrites.contains(kPrivileges.value(request.method))) {
        throw RestError(401, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table.name)).paced();
    }
    PreferHeader prefer(request.header("prefer"));
    const bool representation = prefer.value(QStringLiteral("return")) == QLatin1String("representation");
    const bool singular = wantsObject(request);
    // A single-object request needs the row count even when no representation was asked for, so
    // the statement returns its rows in both cases. They are sent back only for a representation.
    const bool returning = representation || singular;
    if (representation) {
        prefer.apply(QStringLiteral("return"));
    }
    SqlParams params;
    QueryBuilder builder(m_catalog, query, params, m_bounds);
    QString sql;
    int status = 200;
    if (request.method == QLatin1String("POST")) {
        const Payload body = payload(request.body, query.columns, false);
        const QString resolution = prefer.value(QStringLiteral("resolution"));
        auto conflict = QueryBuilder::Conflict::None;
        if (resolution == QLatin1String("merge-duplicates")) {
            conflict = QueryBuilder::Conflict::Merge;
        } else if (resolution == QLatin1String("ignore-duplicates")) {
            conflict = QueryBuilder::Conflict::Ignore;
        }
        // An unknown resolution is treated as none and is not reported back in Preference-Applied.
        if (conflict != QueryBuilder::Conflict::None) {
            prefer.apply(QStringLiteral("resolution"));
        }
        sql = builder.insert(table, body.columns, body.rows, conflict, returning);
        status = 201;
    } else if (request.method == QLatin1String("PATCH")) {
        // Here `payload` checks the body and lists the columns. The statement gets the original
        // object, not the array `payload` wraps it in.
        const Payload body = payload(request.body, {}, true);
        sql = builder.update(table, body.columns, request.body, returning);
        status = returning ? 200 : 204;
    } else if (request.method == QLatin1String("DELETE")) {
        sql = builder.remove(table, returning);
        status = returning ? 200 : 204;
    } else {
        throw RestError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
    }
    // Opened after the body and method checks, so a malformed request costs no transaction.
    Transaction tx(m_connection, identity, false, request.method, request.path);
    tx.describeClient(request.remoteAddress, request.header("user-agent"));
    Outcome outcome;
    // The bound on the answer's size is tested in `run`, so it applies to writes that return rows.
    // Other writes just report how many rows they touched.
    if (returning) {
        outcome = run(tx, sql, params);
    } else {
        outcome.count = tx.exec(sql, params).affectedRows();
    }
    if (singular) {
        requireOne(outcome);  // throws before commit: the write is rolled back
    }
    tx.commit();
    // An upsert that returned rows without the inserted flag answers 200 instead of 201. The flag
    // is read only when rows are returned, so a merge without them stays at 201.
    if (request.method == QLatin1String("POST") && returning && !outcome.inserted && outcome.count > 0 &&
        prefer.value(QStringLiteral("resolution")) == QLatin1String("merge-duplicates")) {
        status = 200;
    }
    HttpReply reply = HttpReply::empty(status);
    if (representation) {
        reply.contentType = singular ? kObjectType + "; charset=utf-8" : QByteArray("application/json; charset=utf-8");
        reply.body = singular ? outcome.first : outcome.array;
    }
    reply.with("Content-Range", contentRange(0, representation ? outcome.count : 0, outcome.count));
    if (!prefer.applied().isEmpty()) {
        reply.with("Preference-Applied", prefer.applied());
    }
    return reply;
}

HttpReply RestService::rpc(const HttpRequest& request, const Identity& identity, const QString& name,
                           const RestQuery& query) {
    Json arguments = Json::object();
    if (request.method == QLatin1String("GET")) {
        // Query values arrive as text and stay JSON strings: id=5 becomes {"id":"5"}.
        for (const auto& [key, value] : query.arguments) {
            arguments[key.toStdString()] = value.toStdString();
        }
    } else if (!request.body.trimmed().isEmpty()) {
        arguments = JsonText::parse(request.body);
        if (arguments.is_discarded() || !arguments.is_object()) {
            throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        }
    }
    QStringList keys;
    for (const auto& [key, unused] : arguments.items()) {
        keys << QString::fromStdString(key);
    }
    std::vector<const FunctionInfo*> matches;
    for (const FunctionInfo* fn : m_catalog.functions(name)) {
        // PostgreSQL puts defaulted arguments last, so the leading ones are required. For (a, b,
        // c) with one default, the keys {a, b} and {a, b, c} match. {a, c} fails because b is
        // missing, and {a, b, d} because d is unknown.
        const qsizetype required = fn->argNames.size() - fn->defaults;
        const bool known = std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return fn->argNames.contains(k); });
        const bool complete = std::all_of(fn->argNames.begin(), fn->argNames.begin() + required,
                                          [&](const QString& a) { return keys.contains(a); });
        if (known && complete) {
            matches.push_back(fn);
        }
    }
    if (matches.empty()) {
        QStringList sorted = keys;
        sorted.sort();
        throw RestError(404, QStringLiteral("PGRST202"),
                        QStringLiteral("Could not find the function %1.%2(%3) in the schema cache")
                            .arg(m_catalog.schema(), name, sorted.join(QLatin1String(", "))));
    }
    // Defaults can make overloads overlap: f(a) and f(a, b default 1) both accept {a}, and the
    // call is refused rather than guessed.
    if (matches.size() > 1) {
        throw RestError(300, QStringLiteral("PGRST203"),
                        QStringLiteral("Could not choose the best candidate function between overloads of %1.%2")
                            .arg(m_catalog.schema(), name));
    }
    const FunctionInfo& fn = *matches.front();
    SqlParams params;
    QueryBuilder builder(m_catalog, query, params, m_bounds);
    const QString sql = builder.call(fn, keys, QByteArray::fromStdString(arguments.dump()));
    // GET asks for a read-only transaction even for a volatile function; POST gets a writable one
    // for volatile functions alone.
    const bool readOnly = request.method == QLatin1String("GET") || !fn.isVolatile;
    Transaction tx(m_connection, identity, readOnly, request.method, request.path);
    tx.describeClient(request.remoteAddress, request.header("user-agent"));
    const Outcome outcome = run(tx, sql, params);
    const bool singular = wantsObject(request);
    // Stands before the commit, so a refused answer also discards what the function changed. A
    // function that returns no set is not checked.
    if (singular && fn.returnsSet) {
        requireOne(outcome);
    }
    tx.commit();
    if (fn.returnsVoid) {
        return HttpReply::empty(204);
    }
    HttpReply reply = HttpReply::empty(200);
    reply.contentType = "application/json; charset=utf-8";
    // A set is sent as an array unless one object was asked for. In the other cases the first
    // value is sent, and an empty one becomes the JSON literal null, so that the body stays valid
    // JSON.
    reply.body = fn.returnsSet && !singular ? outcome.array : (outcome.first.isEmpty() ? QByteArray("null") : outcome.first);
    return reply;
}

}  // namespace zelmo::gateway
