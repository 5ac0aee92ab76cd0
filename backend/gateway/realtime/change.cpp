/*
 * Builds the JSON text that subscribers receive for one logged row change. The record texts are
 * spliced into the message as they are, and the old row is parsed only where it has to be cut down
 * to its key columns. The column list comes in as ready text from columnsJson, so one list can
 * serve many changes of the same table.
 */
#include "realtime/change.h"

namespace zelmo::gateway {
namespace {

Json parseRecord(const QByteArray& text) {
    return text.isEmpty() ? Json() : Json::parse(text.begin(), text.end(), nullptr, false);
}

// For example, {"id":5,"name":"a"} with the primary key [id] becomes {"id":5}. A key column that
// the row lacks is left out, not written as null.
Json keyColumns(const Json& row, const QStringList& primaryKey) {
    if (!row.is_object() || primaryKey.isEmpty()) {
        return row;
    }
    Json keys = Json::object();
    for (const QString& column : primaryKey) {
        const std::string name = column.toStdString();
        if (row.contains(name)) {
            keys[name] = row[name];
        }
    }
    return keys;
}

std::string quoted(const QString& text) { return Json(text.toStdString()).dump(); }

// A record as the database wrote it (to_json), which is already JSON: a burst of inserts is passed on
// without being parsed and written again.
void appendRecord(std::string& out, const QByteArray& record) {
    if (record.isEmpty()) {
        out += "null";
    } else {
        out.append(record.constData(), std::size_t(record.size()));
    }
}

}  // namespace

std::string Change::columnsJson(const TableInfo& info) {
    Json columns = Json::array();
    for (const ColumnInfo& column : info.columns) {
        columns.push_back(Json{{"name", column.name.toStdString()}, {"type", column.typeName.toStdString()}});
    }
    return columns.dump();
}

std::string Change::message(const TableInfo& info, const std::string& columns, bool oldKeyOnly) const {
    std::string data;
    data.reserve(std::size_t(record.size() + oldRecord.size()) + columns.size() + 160);
    data += R"({"schema":)" + quoted(schema) + R"(,"table":)" + quoted(table) + R"(,"type":)" + quoted(type) +
            R"(,"commit_timestamp":)" + quoted(commitTimestamp) + R"(,"columns":)" + columns;
    if (type != QLatin1String("DELETE")) {
        data += R"(,"record":)";
        appendRecord(data, record);
    }
    // An update carries its old row whole unless `oldKeyOnly` is set. That case and a delete fall
    // through to the key columns, and an insert gets no old_record at all.
    if (type == QLatin1String("UPDATE") && !oldKeyOnly) {
        data += R"(,"old_record":)";
        appendRecord(data, oldRecord);
    } else if (type != QLatin1String("INSERT")) {
        data += R"(,"old_record":)" + keyColumns(parseRecord(oldRecord), info.primaryKey).dump();
    }
    data += R"(,"errors":null})";
    return data;
}

}  // namespace zelmo::gateway
