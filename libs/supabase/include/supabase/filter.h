#pragma once

#include "supabase/filter_value.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zelmo::supabase {

// One typed condition on rows. Conditions are built from parts, never from strings, and every user
// value is quoted where the grammar needs it, so a value can never change the condition's shape.
class Filter {
public:
    static Filter eq(QString column, FilterValue value);
    static Filter neq(QString column, FilterValue value);
    static Filter gt(QString column, FilterValue value);
    static Filter gte(QString column, FilterValue value);
    static Filter lt(QString column, FilterValue value);
    static Filter lte(QString column, FilterValue value);
    // '*' in the pattern is the wildcard.
    static Filter like(QString column, FilterValue pattern);
    static Filter ilike(QString column, FilterValue pattern);
    // POSIX regular expressions, case-sensitive (~) and not (~*).
    static Filter match(QString column, FilterValue pattern);
    static Filter imatch(QString column, FilterValue pattern);
    // IS NULL when `value` is empty, else IS TRUE / IS FALSE.
    static Filter is(QString column, std::optional<bool> value);
    static Filter in(QString column, QList<FilterValue> values);
    // Array columns: holds every element (@>), holds nothing else (<@), shares an element (&&).
    static Filter contains(QString column, QList<FilterValue> elements);
    static Filter containedBy(QString column, QList<FilterValue> elements);
    static Filter overlaps(QString column, QList<FilterValue> elements);
    // OR / AND of the given conditions (nestable).
    static Filter anyOf(QList<Filter> conditions);
    static Filter allOf(QList<Filter> conditions);

    Filter negated() const;

    // The query parameter for this condition at the top level: {column, "op.value"} or {"or", "(...)"}.
    std::pair<QString, QString> toParam() const;
    // The condition as an element of an or/and tree: column.op.value or or(...).
    QString toTreeItem() const;

private:
    enum class Kind { Compare, In, Is, Any, All };

    Filter(Kind kind, QString column, QString op, QString value);

    QString inList() const;
    QString group() const;

    Kind m_kind;
    QString m_column;
    QString m_op;
    QString m_value;
    QList<FilterValue> m_values;
    QList<Filter> m_children;
    bool m_negated = false;
};

}  // namespace zelmo::supabase
