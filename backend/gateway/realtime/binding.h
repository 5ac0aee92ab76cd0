#pragma once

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

    bool matches(const QString& changeSchema, const QString& changeTable, const QString& type) const {
        return schema == changeSchema && (table.isEmpty() || table == changeTable) &&
               (event == QLatin1String("*") || event == type);
    }
    // Parses "column=op.value" (eq, neq, lt, lte, gt, gte, in.(a,b)); false when malformed.
    bool parseFilter();
    // A stable id derived from the binding's fields.
    void assignId();
};

}  // namespace zelmo::gateway
