#pragma once

#include "db/pg_connection.h"
#include "rest/catalog_types.h"

#include <QHash>

#include <variant>

namespace zelmo::gateway {

// The exposed schema's tables, views, keys and functions, read once at start. Every identifier a
// request names is looked up here before it reaches SQL.
class SchemaCatalog {
public:
    struct Ambiguous {
        std::vector<const ForeignKey*> candidates;
    };
    struct NotFound {};

    void load(PgConnection& connection, const QString& schema);

    const QString& schema() const { return m_schema; }
    const TableInfo* table(const QString& name) const;
    std::vector<const FunctionInfo*> functions(const QString& name) const;
    // Resolves `parent -> target[!hint]` through the foreign keys in either direction.
    std::variant<Relationship, Ambiguous, NotFound> relationship(const QString& parent, const QString& target,
                                                                 const QString& hint) const;

private:
    QString m_schema;
    QHash<QString, TableInfo> m_tables;
    std::vector<ForeignKey> m_foreignKeys;
    std::vector<FunctionInfo> m_functions;
};

}  // namespace zelmo::gateway
