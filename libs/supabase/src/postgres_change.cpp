/*
 * Describes which database changes to subscribe to and decodes the change messages that come back.
 * fromData() reads the event and table details, then uses the message's column list to convert
 * values sent as text into typed JSON. The conversion is lenient: text that doesn't fit its column
 * type is generally kept as it came, and only an unusable message or event name yields nullopt.
 */
#include "supabase/postgres_change.h"

#include <QStringList>

namespace zelmo::supabase {
namespace {

// A value of the wrong type is treated like a missing one.
std::string stringOr(const Json& object, const char* key, const std::string& fallback = {}) {
    return object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : fallback;
}

std::optional<ChangeEvent> eventFromName(const std::string& name) {
    if (name == "INSERT") {
        return ChangeEvent::Insert;
    }
    if (name == "UPDATE") {
        return ChangeEvent::Update;
    }
    if (name == "DELETE") {
        return ChangeEvent::Delete;
    }
    return std::nullopt;
}

// "2025-03-01 10:15:30.123+00" -> "2025-03-01T10:15:30.123+00:00", the form REST reads have.
QString isoTimestamp(QString text, bool withZone) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space > 0) {
        text[space] = QLatin1Char('T');
    }
    if (withZone && text.size() >= 3) {
        // A short offset such as "+00" has its sign third from the end. In "+05:30" that position
        // holds the colon, so a full offset is left alone.
        const QChar sign = text.at(text.size() - 3);
        if ((sign == QLatin1Char('+') || sign == QLatin1Char('-')) && text.indexOf(QLatin1Char('T')) < text.size() - 3) {
            text += QStringLiteral(":00");
        }
    }
    return text;
}

// Declared early because parseArray() and coerce() call each other.
Json coerce(const Json& value, const std::string& type);

// A one-dimensional PostgreSQL array literal: {a,"b c",NULL}.
Json parseArray(const std::string& literal, const std::string& elementType) {
    // Text without the enclosing braces is returned unchanged as a string.
    if (literal.size() < 2 || literal.front() != '{' || literal.back() != '}') {
        return literal;
    }
    Json items = Json::array();
    std::string current;
    bool quoted = false;
    // Remembers quoting after the closing quote, so that "NULL" in quotes stays a string while a
    // bare NULL becomes JSON null.
    bool wasQuoted = false;
    // Tells {} (no elements) from {""} (one empty string); in both, current is empty at the end.
    bool any = false;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (quoted) {
            // A backslash takes the next character literally, so \" doesn't end the quoted part.
            // The bound keeps the closing brace from being consumed.
            if (c == '\\' && i + 2 < literal.size()) {
                current += literal[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '{') {
            return literal;  // nested arrays stay as text
        }
        if (c == '"') {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            // Each element is converted by the element type, so {1,2} with int4 gives the numbers
            // 1 and 2.
            items.push_back(!wasQuoted && current == "NULL" ? Json(nullptr) : coerce(current, elementType));
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
        any = true;
    }
    if (any) {
        // The last element has no comma after it and is added here.
        items.push_back(!wasQuoted && current == "NULL" ? Json(nullptr) : coerce(current, elementType));
    }
    return items;
}

Json coerce(const Json& value, const std::string& type) {
    // Numbers, booleans and null already have their JSON type.
    if (!value.is_string()) {
        return value;
    }
    const std::string text = value.get<std::string>();
    // PostgreSQL names array types with a leading underscore: "_int4" means an array of int4.
    if (!type.empty() && type.front() == '_') {
        return parseArray(text, type.substr(1));
    }
    if (type == "int2" || type == "int4" || type == "int8" || type == "oid") {
        bool ok = false;
        const qint64 number = QString::fromStdString(text).toLongLong(&ok);
        // Text that isn't a valid number, or overflows 64 bits, stays a string.
        return ok ? Json(number) : value;
    }
    if (type == "float4" || type == "float8" || type == "numeric") {
        bool ok = false;
        const double number = QString::fromStdString(text).toDouble(&ok);
        return ok ? Json(number) : value;
    }
    if (type == "bool") {
        if (text == "t" || text == "true") {
            return true;
        }
        if (text == "f" || text == "false") {
            return false;
        }
        return value;
    }
    if (type == "json" || type == "jsonb") {
        Json parsed = Json::parse(text, nullptr, false);
        // Parsed without exceptions, so malformed JSON stays as its text.
        return parsed.is_discarded() ? value : parsed;
    }
    if (type == "timestamptz" || type == "timestamp") {
        return isoTimestamp(QString::fromStdString(text), type == "timestamptz").toStdString();
    }
    return value;
}

// Returns an object whatever the input: a missing or null record becomes {}. Without a column list
// the values are copied unconverted.
Json coerceRecord(const Json& record, const Json& columns) {
    if (!record.is_object()) {
        return Json::object();
    }
    Json result = record;
    if (!columns.is_array()) {
        return result;
    }
    for (const Json& column : columns) {
        const std::string name = stringOr(column, "name");
        // A record may hold only some of the columns. The check also keeps operator[] from adding
        // the others as null.
        if (result.contains(name)) {
            result[name] = coerce(result[name], stringOr(column, "type"));
        }
    }
    return result;
}

}  // namespace

QString changeEventName(ChangeEvent event) {
    switch (event) {
    case ChangeEvent::All:
        return QStringLiteral("*");
    case ChangeEvent::Insert:
        return QStringLiteral("INSERT");
    case ChangeEvent::Update:
        return QStringLiteral("UPDATE");
    case ChangeEvent::Delete:
        return QStringLiteral("DELETE");
    }
    return QStringLiteral("*");
}

QString PostgresChangesFilter::equals(const QString& column, const FilterValue& value) {
    return column + QStringLiteral("=eq.") + value.text();
}

// An empty table or filter is left out altogether and not sent as an empty string.
Json PostgresChangesFilter::toJson() const {
    Json json{{"event", changeEventName(event).toStdString()}, {"schema", schema.toStdString()}};
    if (!table.isEmpty()) {
        json["table"] = table.toStdString();
    }
    if (!filter.isEmpty()) {
        json["filter"] = filter.toStdString();
    }
    return json;
}

std::optional<PostgresChange> PostgresChange::fromData(const Json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    // "eventType" is read only if "type" is missing or not a string; an unknown name in "type" is
    // not retried and rejects the message.
    const std::optional<ChangeEvent> type = eventFromName(stringOr(data, "type", stringOr(data, "eventType")));
    if (!type) {
        return std::nullopt;
    }
    const Json columns = data.contains("columns") ? data["columns"] : Json(nullptr);
    PostgresChange change;
    change.type = *type;
    change.schema = QString::fromStdString(stringOr(data, "schema"));
    change.table = QString::fromStdString(stringOr(data, "table"));
    change.commitTimestamp = QString::fromStdString(stringOr(data, "commit_timestamp"));
    change.record = coerceRecord(data.contains("record") ? data["record"] : Json(nullptr), columns);
    // A message without an old record gives {} here, so readers can look up keys without first
    // testing for null.
    change.oldRecord = coerceRecord(data.contains("old_record") ? data["old_record"] : Json(nullptr), columns);
    change.errors = data.contains("errors") ? data["errors"] : Json(nullptr);
    return change;
}

}  // namespace zelmo::supabase
