/*
 * Checks a listing request and turns it into one SQL statement that returns the page as JSON text.
 * parse() fills in defaults and normalises the prefix and sort order; sql() then chooses between
 * two plans. Sorting by name uses a recursive walk that jumps from entry to entry along the index,
 * while the time columns need all entries gathered and numbered first. Both plans fold the objects
 * below a subfolder into one entry and bind the request's values through the caller's SqlParams.
 */
#include "storage/object_list_request.h"

#include <QRegularExpression>
#include <QStringList>

namespace zelmo::gateway {
namespace {

// A missing or null key gives the fallback; an empty result means a wrong type or a negative
// number. The JSON library counts 5.0 as a float, so it is refused too.
std::optional<qint64> wholeNumber(const Json& body, const char* key, qint64 fallback) {
    if (!body.contains(key) || body[key].is_null()) {
        return fallback;
    }
    if (!body[key].is_number_integer() || body[key].get<qint64>() < 0) {
        return std::nullopt;
    }
    return body[key].get<qint64>();
}

// A missing or null key gives an empty string, which parse() reads as "use the default"; an empty
// optional means the value is not text.
std::optional<QString> text(const Json& body, const char* key) {
    if (!body.contains(key) || body[key].is_null()) {
        return QString();
    }
    if (!body[key].is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(body[key].get<std::string>());
}

}  // namespace

std::optional<ObjectListRequest> ObjectListRequest::parse(const Json& body, QString& error) {
    if (!body.is_object()) {
        error = QStringLiteral("body must be an object");
        return std::nullopt;
    }
    ObjectListRequest request;
    const std::optional<QString> prefix = text(body, "prefix");
    const std::optional<QString> search = text(body, "search");
    const std::optional<qint64> limit = wholeNumber(body, "limit", request.limit);
    const std::optional<qint64> offset = wholeNumber(body, "offset", request.offset);
    if (!prefix || !search || !limit || !offset) {
        error = QStringLiteral("prefix and search must be text, limit and offset whole numbers");
        return std::nullopt;
    }
    request.prefix = *prefix;
    // With the slash, "calls" becomes "calls/" and does not also match "calls-old/a.wav". An empty
    // prefix stays empty and stands for the top of the bucket.
    if (!request.prefix.isEmpty() && !request.prefix.endsWith(QLatin1Char('/'))) {
        request.prefix += QLatin1Char('/');
    }
    request.search = *search;
    request.limit = *limit;
    request.offset = *offset;
    // A null sortBy is not treated as missing here: value() returns the null, and the object check
    // refuses it.
    const Json sortBy = body.value("sortBy", Json::object());
    if (!sortBy.is_object()) {
        error = QStringLiteral("sortBy must be an object");
        return std::nullopt;
    }
    const std::optional<QString> column = text(sortBy, "column");
    const std::optional<QString> order = text(sortBy, "order");
    static const QStringList columns{QStringLiteral("name"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                     QStringLiteral("last_accessed_at")};
    // The column must match exactly, while the order may be in any case. An empty string passes
    // for both and leaves sorting by name or ascending order in place.
    if (!column || !order || (!column->isEmpty() && !columns.contains(*column)) ||
        !QStringList{QString(), QStringLiteral("asc"), QStringLiteral("desc")}.contains(order->toLower())) {
        error = QStringLiteral("sortBy.column must be one of %1 and sortBy.order asc or desc").arg(columns.join(QLatin1String(", ")));
        return std::nullopt;
    }
    if (!column->isEmpty()) {
        request.sortColumn = *column;
    }
    request.ascending = order->toLower() != QLatin1String("desc");
    return request;
}

// The values are added to `params` while the text is built, so the statement must be run with that
// same object. Both statements give '[]' when nothing matches, because coalesce replaces the null
// that json_agg returns for no rows.
QString ObjectListRequest::sql(const QString& bucket, SqlParams& params) const {
    return walks() ? walkByName(bucket, params) : sortAll(bucket, params);
}

// Builds a recursive query in which each row is one entry and carries the bound where the next
// lookup starts. Row 0 is a seed with only the starting bound. The walk ends when a lookup finds
// no row or enough hits are counted. With prefix "a/" and the files "a/b.txt", "a/c/1" and
// "a/c/2", step 1 gives the file b.txt, step 2 gives the folder c with a bound past both of its
// files, and step 3 finds nothing.
QString ObjectListRequest::walkByName(const QString& bucket, SqlParams& params) const {
    // storage.list_key: '/' below every character a name may hold.
    const auto key = [](QString name) { return name.replace(QLatin1Char('/'), QChar(1)); };
    // Names hold printable ASCII only: a search's case variants then lie between its upper and its
    // lower case, and only those keys are walked.
    static const QRegularExpression printable(QStringLiteral("^[ -~]*$"));
    // For the search "ab" the walk runs from "AB" to the last key starting with "ab", which takes
    // in "Ab" and "aB". Any other character widens the range to the whole prefix, and the
    // starts_with test alone filters the entries.
    const bool narrowed = printable.match(search).hasMatch();
    const QString b = params.add(bucket);
    const QString p = params.add(prefix);
    const QString s = params.add(search);
    // With offset 20 and limit 10 the walk stops at the 30th hit, and the final select keeps hits
    // 21 to 30. A deep page therefore still walks over the entries before it.
    const QString last = params.add(QString::number(offset + limit));
    const QString o = params.add(QString::number(offset));
    const QString kp = params.add(key(prefix));
    // The bounds are plain values: under row-level security only conditions of leakproof functions
    // may bound the index scan.
    const QString lo = params.add(key(prefix + (narrowed ? search.toUpper() : QString())));
    // U+10FFFF is the highest code point, so this bound lies above the keys that continue the
    // prefix and search with ordinary characters.
    const QString hi = params.add(key(prefix + (narrowed ? search.toLower() : QString())) + QString::fromUcs4(U"\U0010FFFF", 1));
    // Each step takes the next object the caller may see past `bound` in key order: a file is an
    // entry, an object further down a folder makes the folder one and the next step goes past all of
    // the folder's keys. Backwards the same from the other end. Entries whose names do not start with
    // the search are stepped over.
    const QString start = ascending ? lo : hi;
    // Going up, the bound is inclusive: after file "c" it is "c" plus \x01, which still lets a
    // folder "c" follow, and after the folder it is "c" plus \x02, past its keys. Going down, it
    // is exclusive: the folder's bound "c" plus \x01 shuts out its keys but leaves the file "c"
    // below it.
    const QString next = ascending ? QStringLiteral("storage.list_key(name) >= w.bound and storage.list_key(name) < %1::text").arg(hi)
                                   : QStringLiteral("storage.list_key(name) < w.bound and storage.list_key(name) >= %1::text").arg(lo);
    const QString direction = ascending ? QStringLiteral("asc") : QStringLiteral("desc");
    const QString forward = ascending ? QStringLiteral("true") : QStringLiteral("false");
    // Inside a step, o fetches one row, x cuts off the prefix, f splits the rest at its first '/',
    // and e works out the hit and the next bound. `hits` grows only on a match, yet the bound
    // moves on every step, so entries that do not match cannot stall the walk. The second arg()
    // fills %10, the one marker left after the first call.
    return QStringLiteral(
               "with recursive walk(step, bound, name, folder, hit, hits, id, updated_at, created_at, last_accessed_at, metadata) as ("
               "  select 0, %10::text, null::text, false, false, 0::bigint, null::uuid, null::timestamptz, null::timestamptz,"
               "         null::timestamptz, null::jsonb"
               "  union all"
               "  select w.step + 1, e.bound, e.name, e.folder, e.hit, w.hits + e.hit::int, e.id, e.updated_at, e.created_at,"
               "         e.last_accessed_at, e.metadata"
               "    from walk w cross join lateral ("
               "      select o.key, o.id, o.updated_at, o.created_at, o.last_accessed_at, o.metadata,"
               "             substr(o.name, char_length(%2::text) + 1) as rest"
               "        from (select storage.list_key(name) as key, name, id, updated_at, created_at, last_accessed_at, metadata"
               "                from storage.objects where bucket_id = %1::text and %6"
               "               order by storage.list_key(name) %7 limit 1) o) x"
               "    cross join lateral (select strpos(x.rest, '/') > 0 as folder,"
               "                               split_part(x.rest, '/', 1) as name) f"
               "    cross join lateral (select f.name, f.folder, starts_with(lower(f.name), lower(%3::text)) as hit,"
               "                               case when f.folder then null else x.id end as id,"
               "                               case when f.folder then null else x.updated_at end as updated_at,"
               "                               case when f.folder then null else x.created_at end as created_at,"
               "                               case when f.folder then null else x.last_accessed_at end as last_accessed_at,"
               "                               case when f.folder then null else x.metadata end as metadata,"
               "                               case when %8 then (case when f.folder then %9::text || storage.list_key(f.name) || E'\\x02'"
               "                                                       else x.key || E'\\x01' end)"
               "                                    else (case when f.folder then %9::text || storage.list_key(f.name) || E'\\x01'"
               "                                               else x.key end) end as bound) e"
               "   where w.hits < %4::bigint)"
               " select coalesce(json_agg(json_build_object('name', name, 'id', id, 'updated_at', updated_at,"
               "   'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata)"
               "   order by step), '[]')::text from walk where hit and hits > %5::bigint")
        .arg(b, p, s, last, o, next, direction, forward, kp)
        .arg(start);
}

// Cuts the prefix off the names, groups deeper objects into one row per folder, adds the files
// directly below, then numbers and pages the result. Folders have no times, and PostgreSQL sorts
// nulls last when ascending and first when descending, so folders come after the dated files or
// before them. The name breaks ties, in ascending order either way, which keeps folders in a fixed
// order from page to page.
QString ObjectListRequest::sortAll(const QString& bucket, SqlParams& params) const {
    const QString b = params.add(bucket);
    const QString p = params.add(prefix);
    const QString s = params.add(search);
    const QString l = params.add(QString::number(limit));
    const QString o = params.add(QString::number(offset));
    // The sort column comes from the fixed list parse() accepts.
    const QString order = sortColumn + (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    return QStringLiteral(
               "with visible as ("
               "  select substr(name, char_length(%2::text) + 1) as rest, id, updated_at, created_at, last_accessed_at, metadata"
               "    from storage.objects where bucket_id = %1::text and starts_with(name, %2::text)),"
               " entries as ("
               "  select split_part(rest, '/', 1) as name, null::uuid as id, null::timestamptz as updated_at,"
               "         null::timestamptz as created_at, null::timestamptz as last_accessed_at, null::jsonb as metadata"
               "    from visible where strpos(rest, '/') > 0 group by 1"
               "  union all"
               "  select rest, id, updated_at, created_at, last_accessed_at, metadata from visible where strpos(rest, '/') = 0),"
               " page as ("
               "  select e.*, row_number() over (order by %6, name) as position"
               "    from entries e where starts_with(lower(name), lower(%3::text))"
               "   order by position limit %4::bigint offset %5::bigint)"
               " select coalesce(json_agg(json_build_object('name', name, 'id', id, 'updated_at', updated_at,"
               "   'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata)"
               "   order by position), '[]')::text from page")
        .arg(b, p, s, l, o, order);
}

}  // namespace zelmo::gateway
