#pragma once

#include "base/json.h"
#include "db/pg_connection.h"

#include <QString>
#include <QStringList>

namespace zelmo::seed {

// Inserts many rows in one statement: `rows` (a JSON array of objects keyed by column name) goes as
// one parameter through json_to_recordset (json, not jsonb: json columns keep their keys in the order
// written). `columns` are "name type" pairs in the order of the insert; a row that clashes with an
// existing key is skipped, so a repeated run adds nothing.
// Table and column names come from the seed's code, never from input. Returns the rows inserted.
long long bulkInsert(gateway::PgConnection& db, const QString& table, const QStringList& columns, const Json& rows);

}  // namespace zelmo::seed
