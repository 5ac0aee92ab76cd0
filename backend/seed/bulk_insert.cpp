/*
 * Turns the column list and the JSON rows into a single insert statement, with the data passed as
 * a parameter and only the names and types written into the SQL text.
 */
#include "bulk_insert.h"

namespace zelmo::seed {

long long bulkInsert(gateway::PgConnection& db, const QString& table, const QStringList& columns, const Json& rows) {
    // No statement is sent for an empty array.
    if (rows.empty()) {
        return 0;
    }
    QStringList names;
    for (const QString& column : columns) {
        // "age integer" gives "age"; the full pair is still needed for the record definition.
        names.append(column.section(QLatin1Char(' '), 0, 0));
    }
    gateway::SqlParams params;
    const QString data = params.add(QString::fromStdString(rows.dump()));
    const QString sql = QStringLiteral("insert into %1 (%2) select %2 from json_to_recordset(%3::json) as r(%4) "
                                       "on conflict do nothing")
                            .arg(table, names.join(QStringLiteral(", ")), data, columns.join(QStringLiteral(", ")));
    return db.exec(sql, params).affectedRows();
}

}  // namespace zelmo::seed
