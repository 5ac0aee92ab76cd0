#pragma once

#include "supabase/filter_value.h"

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::supabase {

enum class ChangeEvent { All, Insert, Update, Delete };

QString changeEventName(ChangeEvent event);

// What a channel listens to: changes of one kind on a schema, optionally one table, optionally rows
// matching "column=eq.value".
struct PostgresChangesFilter {
    ChangeEvent event = ChangeEvent::All;
    QString schema = QStringLiteral("public");
    QString table;   // empty: every table of the schema
    QString filter;  // empty: every row

    // "column=eq.value"; the value is taken literally after "eq.".
    static QString equals(const QString& column, const FilterValue& value);
    Json toJson() const;
};

// One database change as delivered over realtime, with values converted to what a REST read of the
// same row gives (numbers, booleans, JSON, arrays, ISO timestamps), so rows from both can be mixed.
struct PostgresChange {
    ChangeEvent type = ChangeEvent::All;
    QString schema;
    QString table;
    QString commitTimestamp;
    // The new row (INSERT, UPDATE); an empty object otherwise.
    Json record = Json::object();
    // The old row, or just its key (UPDATE, DELETE); an empty object otherwise.
    Json oldRecord = Json::object();
    // Server-side problems with this change (e.g. a value too large to send), or null.
    Json errors = nullptr;

    static std::optional<PostgresChange> fromData(const Json& data);
};

}  // namespace zelmo::supabase
