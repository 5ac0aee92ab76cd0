#pragma once

#include "db/pg_connection.h"
#include "rest/catalog_types.h"

#include <QString>

#include <map>
#include <utility>

namespace zelmo::gateway {

// The rule a database role reads a table's rows by, as one SQL condition on a row of the table named
// by the table's own name: the role's select policies as row-level security combines them (permissive
// ones or-ed, restrictive ones and-ed), "true" where row security does not bind the role and "false"
// where no policy lets it read. A deleted row is no longer in its table for the database to check, so
// the feed tests this condition on the logged old row instead. Read from the catalogue once per table
// and role: policies change only with migrations, which run before the gateway starts.
class ReadPolicy {
public:
    explicit ReadPolicy(PgConnection& connection) : m_connection(connection) {}

    // Throws DbError when the catalogue cannot be read.
    const QString& condition(const TableInfo& table, const QString& role);

private:
    QString load(const TableInfo& table, const QString& role);

    PgConnection& m_connection;
    std::map<std::pair<QString, QString>, QString> m_conditions;
};

}  // namespace zelmo::gateway
