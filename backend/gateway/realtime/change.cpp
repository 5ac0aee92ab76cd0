#include "realtime/change.h"

namespace zelmo::gateway {
namespace {

Json parseRecord(const QByteArray& text) {
    return text.isEmpty() ? Json() : Json::parse(text.begin(), text.end(), nullptr, false);
}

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

}  // namespace

Json Change::message(const TableInfo& info) const {
    Json columns = Json::array();
    for (const ColumnInfo& column : info.columns) {
        columns.push_back(Json{{"name", column.name.toStdString()}, {"type", column.typeName.toStdString()}});
    }
    Json data{{"schema", schema.toStdString()},
              {"table", table.toStdString()},
              {"type", type.toStdString()},
              {"commit_timestamp", commitTimestamp.toStdString()},
              {"columns", columns}};
    if (type != QLatin1String("DELETE")) {
        data["record"] = parseRecord(record);
    }
    if (type == QLatin1String("UPDATE")) {
        data["old_record"] = parseRecord(oldRecord);
    } else if (type == QLatin1String("DELETE")) {
        data["old_record"] = keyColumns(parseRecord(oldRecord), info.primaryKey);
    }
    data["errors"] = nullptr;
    return data;
}

}  // namespace zelmo::gateway
