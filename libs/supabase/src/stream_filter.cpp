/*
 * Builds each row condition in two forms at once: a Filter for queries and a text for a realtime
 * channel. Both come from the same column, operator and values, so a read and a live feed can be
 * given the same condition.
 */
#include "supabase/stream_filter.h"

#include "supabase/url_query.h"

#include <QStringList>

#include <algorithm>

namespace zelmo::supabase {
namespace {

// An item is quoted when it is empty or holds white space or a character of the list syntax: a,b
// becomes "a,b" in quotes, while ab stays bare. Unquoted, that comma would split it into two
// items.
QString listItem(const QString& value) {
    static const QString kSyntax = QStringLiteral(",()\"\\");
    const bool plain = !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
        return kSyntax.contains(c) || c.isSpace();
    });
    return plain ? value : quoteListValue(value);
}

}  // namespace

// The two arguments make and op must name the same operator, or the two forms would select
// different rows. Column "age", op "gte" and value 18 give the channel text "age=gte.18".
StreamFilter StreamFilter::compare(Filter (*make)(QString, FilterValue), const QString& op, QString column, FilterValue value) {
    // Has to be built before the return, which moves column and value away.
    QString channel = column + QLatin1Char('=') + op + QLatin1Char('.') + value.text();
    return {make(std::move(column), std::move(value)), std::move(channel)};
}

StreamFilter StreamFilter::eq(QString column, FilterValue value) {
    return compare(&Filter::eq, QStringLiteral("eq"), std::move(column), std::move(value));
}
StreamFilter StreamFilter::neq(QString column, FilterValue value) {
    return compare(&Filter::neq, QStringLiteral("neq"), std::move(column), std::move(value));
}
StreamFilter StreamFilter::gt(QString column, FilterValue value) {
    return compare(&Filter::gt, QStringLiteral("gt"), std::move(column), std::move(value));
}
StreamFilter StreamFilter::gte(QString column, FilterValue value) {
    return compare(&Filter::gte, QStringLiteral("gte"), std::move(column), std::move(value));
}
StreamFilter StreamFilter::lt(QString column, FilterValue value) {
    return compare(&Filter::lt, QStringLiteral("lt"), std::move(column), std::move(value));
}
StreamFilter StreamFilter::lte(QString column, FilterValue value) {
    return compare(&Filter::lte, QStringLiteral("lte"), std::move(column), std::move(value));
}

StreamFilter StreamFilter::in(QString column, QList<FilterValue> values) {
    QStringList items;
    for (const FilterValue& value : values) {
        items << listItem(value.text());
    }
    // Values 1 and 2 on column "id" give "id=in.(1,2)".
    QString channel = column + QStringLiteral("=in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
    return {Filter::in(std::move(column), std::move(values)), std::move(channel)};
}

}  // namespace zelmo::supabase
