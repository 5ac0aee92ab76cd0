#pragma once

#include "db/sql_params.h"
#include "rest/answer_bounds.h"
#include "rest/query_model.h"
#include "rest/schema_catalog.h"

namespace zelmo::gateway {

// Builds the SQL of one REST request. Identifiers come from the catalog (and are quoted); every value
// is a bound parameter. Read and write statements return one row: (row count, JSON array text,
// first element text, whether any row was newly inserted, the array's size in bytes); the array and
// the element are null when the array is larger than the bounds let an answer be, so such an answer
// never leaves the database.
class QueryBuilder {
public:
    enum class Conflict { None, Merge, Ignore };

    QueryBuilder(const SchemaCatalog& catalog, const RestQuery& query, SqlParams& params, const AnswerBounds& bounds)
        : m_catalog(catalog), m_query(query), m_params(params), m_bounds(bounds) {}

    QString read(const TableInfo& table);
    QString count(const TableInfo& table);
    QString insert(const TableInfo& table, const QStringList& columns, const QByteArray& body, Conflict conflict,
                   bool returning);
    QString update(const TableInfo& table, const QStringList& columns, const QByteArray& body, bool returning);
    QString remove(const TableInfo& table, bool returning);
    QString call(const FunctionInfo& function, const QStringList& argumentNames, const QByteArray& body);

    static QString quote(const QString& identifier);

private:
    QString relation(const TableInfo& table) const;
    // What reads select from: the table, or with a row directory the table plus the rows it hides.
    QString readSource(const TableInfo& table) const;
    QString projection(const std::vector<SelectItem>& items, const TableInfo& table, const QString& alias,
                       const QString& path, QStringList& parentConditions);
    QString embed(const SelectItem& item, const TableInfo& parent, const QString& parentAlias, const QString& path,
                  QStringList& parentConditions);
    QString conditions(const Shape* shape, const TableInfo& table, const QString& alias);
    QString filter(const FilterNode& node, const TableInfo& table, const QString& alias);
    QString orderBy(const Shape* shape, const TableInfo& table, const QString& alias);
    QString columnRef(const TableInfo& table, const QString& alias, const QString& column,
                      const std::vector<JsonStep>& path);
    QString writeResult(const QString& cte, const TableInfo& table, bool withInserted);
    const Shape* shape(const QString& path) const;

    const SchemaCatalog& m_catalog;
    const RestQuery& m_query;
    SqlParams& m_params;
    QString replyRow(const QString& rows, const QString& from, const QString& flag = QStringLiteral("false"));

    const AnswerBounds m_bounds;
    int m_aliases = 0;
};

}  // namespace zelmo::gateway
