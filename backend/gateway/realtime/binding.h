#pragma once

#include <base/json.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::gateway {

// One postgres_changes subscription of a channel.
struct Binding {
    int id = 0;
    QString event;   // *, INSERT, UPDATE, DELETE
    QString schema;
    QString table;   // empty = every table of the schema
    QString filter;  // as sent, e.g. "id=eq.5"
    QString column;  // parsed filter
    QString op;
    QStringList values;
    // False once the filter's value proved not to be of its column's type: it then matches nothing.
    bool usable = true;

    bool matches(const QString& changeSchema, const QString& changeTable, const QString& type) const {
        return usable && schema == changeSchema && (table.isEmpty() || table == changeTable) &&
               (event == QLatin1String("*") || event == type);
    }
    // One entry of a join's postgres_changes list: text fields event ("*" when absent), schema
    // ("public"), table and filter (both "" when absent). Nothing when the entry is no object, a field is
    // not text, the event is unknown or the filter malformed; names are not checked here.
    static std::optional<Binding> fromConfig(const Json& entry);
    // Parses "column=op.value" (eq, neq, lt, lte, gt, gte, in.(a,b)); false when malformed.
    bool parseFilter();
    // A stable id derived from the binding's fields.
    void assignId();
};

}  // namespace zelmo::gateway
