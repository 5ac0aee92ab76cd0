/*
 * Represents query conditions as a small tree and renders them as URL parameters. The static
 * factories build leaves (comparison, is, in) or groups of child filters, and rendering happens
 * later through one of two forms. toParam() writes a top-level condition as a key and value pair,
 * while toTreeItem() writes one nested in a group, where the column moves into the text and
 * comparison values need quoting. Groups recurse through toTreeItem(), so they can nest to any
 * depth.
 */
#include "supabase/filter.h"

#include "supabase/url_query.h"

#include <QStringList>

namespace zelmo::supabase {

Filter::Filter(Kind kind, QString column, QString op, QString value)
    : m_kind(kind), m_column(std::move(column)), m_op(std::move(op)), m_value(std::move(value)) {}

Filter Filter::eq(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("eq"), value.text()};
}
Filter Filter::neq(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("neq"), value.text()};
}
Filter Filter::gt(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("gt"), value.text()};
}
Filter Filter::gte(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("gte"), value.text()};
}
Filter Filter::lt(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("lt"), value.text()};
}
Filter Filter::lte(QString column, FilterValue value) {
    return {Kind::Compare, std::move(column), QStringLiteral("lte"), value.text()};
}
Filter Filter::like(QString column, FilterValue pattern) {
    return {Kind::Compare, std::move(column), QStringLiteral("like"), pattern.text()};
}
Filter Filter::ilike(QString column, FilterValue pattern) {
    return {Kind::Compare, std::move(column), QStringLiteral("ilike"), pattern.text()};
}
Filter Filter::match(QString column, FilterValue pattern) {
    return {Kind::Compare, std::move(column), QStringLiteral("match"), pattern.text()};
}
Filter Filter::imatch(QString column, FilterValue pattern) {
    return {Kind::Compare, std::move(column), QStringLiteral("imatch"), pattern.text()};
}

// An empty optional means null, so the three outcomes are the bare keywords null, true and false.
Filter Filter::is(QString column, std::optional<bool> value) {
    const QString keyword = !value ? QStringLiteral("null") : *value ? QStringLiteral("true") : QStringLiteral("false");
    return {Kind::Is, std::move(column), QStringLiteral("is"), keyword};
}

// The values are kept as a list and m_value stays empty. Both renderers go through inList(), which
// quotes each value separately.
Filter Filter::in(QString column, QList<FilterValue> values) {
    Filter filter(Kind::In, std::move(column), QStringLiteral("in"), {});
    filter.m_values = std::move(values);
    return filter;
}

namespace {

// The array operators take one array literal as their value, so the list is flattened here and the
// result is an ordinary Compare filter.
QString arrayOf(const QList<FilterValue>& elements) {
    QStringList texts;
    texts.reserve(elements.size());
    for (const FilterValue& element : elements) {
        texts.append(element.text());
    }
    return arrayLiteral(texts);
}

}  // namespace

Filter Filter::contains(QString column, QList<FilterValue> elements) {
    return {Kind::Compare, std::move(column), QStringLiteral("cs"), arrayOf(elements)};
}
Filter Filter::containedBy(QString column, QList<FilterValue> elements) {
    return {Kind::Compare, std::move(column), QStringLiteral("cd"), arrayOf(elements)};
}
Filter Filter::overlaps(QString column, QList<FilterValue> elements) {
    return {Kind::Compare, std::move(column), QStringLiteral("ov"), arrayOf(elements)};
}

// The operator name doubles as the parameter key in toParam(), which is why a group has no column.
Filter Filter::anyOf(QList<Filter> conditions) {
    Filter filter(Kind::Any, {}, QStringLiteral("or"), {});
    filter.m_children = std::move(conditions);
    return filter;
}

Filter Filter::allOf(QList<Filter> conditions) {
    Filter filter(Kind::All, {}, QStringLiteral("and"), {});
    filter.m_children = std::move(conditions);
    return filter;
}

// Works on a copy and flips the flag, so the source filter is unchanged and negating twice gives
// back the original meaning.
Filter Filter::negated() const {
    Filter filter = *this;
    filter.m_negated = !m_negated;
    return filter;
}

// Values are quoted before the commas are added, because a raw comma inside a value would read as
// a separator. An empty list gives "()".
QString Filter::inList() const {
    QStringList items;
    for (const FilterValue& value : m_values) {
        items.append(quoteListValue(value.text()));
    }
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

// An empty group renders as "()".
QString Filter::group() const {
    QStringList items;
    for (const Filter& child : m_children) {
        items.append(child.toTreeItem());
    }
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

// For is(column, std::nullopt).negated() the value is "not.is.null", with the quoted column as the
// key.
std::pair<QString, QString> Filter::toParam() const {
    const QString negation = m_negated ? QStringLiteral("not.") : QString();
    switch (m_kind) {
    case Kind::Compare:
    case Kind::Is:
        // At the top level the value is everything after "op.", taken literally: nothing to quote.
        return {quoteColumn(m_column), negation + m_op + QLatin1Char('.') + m_value};
    case Kind::In:
        return {quoteColumn(m_column), negation + m_op + QLatin1Char('.') + inList()};
    case Kind::Any:
    case Kind::All:
        // A group has no column to serve as the key, so the negation goes there instead: a negated
        // anyOf() has the key "not.or" and the bracketed children as its value.
        return {negation + m_op, group()};
    }
    return {};
}

// Order matters: column, then an optional "not.", then operator and value, as in a.not.is.null for
// a plain column a.
QString Filter::toTreeItem() const {
    const QString negation = m_negated ? QStringLiteral("not.") : QString();
    switch (m_kind) {
    case Kind::Compare:
        // Unlike at the top level, the value shares its text with sibling conditions, so commas
        // and brackets in it must be quoted.
        return quoteColumn(m_column) + QLatin1Char('.') + negation + m_op + QLatin1Char('.') + quoteListValue(m_value);
    case Kind::Is:
        // m_value is one of the three keywords set by is(), none of which holds a character that
        // would need quoting.
        return quoteColumn(m_column) + QLatin1Char('.') + negation + m_op + QLatin1Char('.') + m_value;
    case Kind::In:
        return quoteColumn(m_column) + QLatin1Char('.') + negation + m_op + QLatin1Char('.') + inList();
    case Kind::Any:
    case Kind::All:
        // No dot stands between the operator and the bracket: a negated allOf() starts with
        // "not.and(".
        return negation + m_op + group();
    }
    return {};
}

}  // namespace zelmo::supabase
