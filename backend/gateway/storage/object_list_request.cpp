#include "storage/object_list_request.h"

#include <QStringList>

namespace zelmo::gateway {
namespace {

std::optional<qint64> wholeNumber(const Json& body, const char* key, qint64 fallback) {
    if (!body.contains(key) || body[key].is_null()) {
        return fallback;
    }
    if (!body[key].is_number_integer() || body[key].get<qint64>() < 0) {
        return std::nullopt;
    }
    return body[key].get<qint64>();
}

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
    if (!request.prefix.isEmpty() && !request.prefix.endsWith(QLatin1Char('/'))) {
        request.prefix += QLatin1Char('/');
    }
    request.search = *search;
    request.limit = *limit;
    request.offset = *offset;
    const Json sortBy = body.value("sortBy", Json::object());
    if (!sortBy.is_object()) {
        error = QStringLiteral("sortBy must be an object");
        return std::nullopt;
    }
    const std::optional<QString> column = text(sortBy, "column");
    const std::optional<QString> order = text(sortBy, "order");
    static const QStringList columns{QStringLiteral("name"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                     QStringLiteral("last_accessed_at")};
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

QString ObjectListRequest::sql(const QString& bucket, SqlParams& params) const {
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
