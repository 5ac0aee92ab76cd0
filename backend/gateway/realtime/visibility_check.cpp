#include "realtime/visibility_check.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "rest/query_builder.h"

#include <QHash>

namespace zelmo::gateway {

bool VisibilityCheck::visible(const Identity& identity, const Change& change, const Binding& binding) {
    const TableInfo* table = m_catalog.table(change.table);
    if (table == nullptr) {
        return false;
    }
    const bool deleted = change.type == QLatin1String("DELETE");
    const QString relation = QueryBuilder::quote(table->schema) + QLatin1Char('.') + QueryBuilder::quote(table->name);
    SqlParams params;
    const QString row = params.add(std::optional<QByteArray>(deleted ? change.oldRecord : change.record));
    QStringList conditions;
    if (!binding.column.isEmpty()) {
        if (table->column(binding.column) == nullptr) {
            return false;
        }
        static const QHash<QString, QString> ops{{QStringLiteral("eq"), QStringLiteral("=")},
                                                 {QStringLiteral("neq"), QStringLiteral("<>")},
                                                 {QStringLiteral("lt"), QStringLiteral("<")},
                                                 {QStringLiteral("lte"), QStringLiteral("<=")},
                                                 {QStringLiteral("gt"), QStringLiteral(">")},
                                                 {QStringLiteral("gte"), QStringLiteral(">=")}};
        const QString col = QStringLiteral("r.") + QueryBuilder::quote(binding.column);
        if (binding.op == QLatin1String("in")) {
            QStringList values;
            for (const QString& value : binding.values) {
                values << params.add(value);
            }
            conditions << QStringLiteral("%1 in (%2)").arg(col, values.join(QLatin1Char(',')));
        } else {
            conditions << QStringLiteral("%1 %2 %3").arg(col, ops.value(binding.op), params.add(binding.values.value(0)));
        }
    }
    if (deleted) {
        conditions << QStringLiteral("has_table_privilege(current_user, %1, 'select')").arg(params.add(relation));
    } else if (!table->primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& key : table->primaryKey) {
            keys << QStringLiteral("t.%1 = r.%1").arg(QueryBuilder::quote(key));
        }
        conditions << QStringLiteral("exists (select 1 from %1 t where %2)").arg(relation, keys.join(QLatin1String(" and ")));
    }
    const QString sql = QStringLiteral("select 1 from json_populate_record(null::%1, %2::json) r%3")
                            .arg(relation, row,
                                 conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QLatin1String(" and ")));
    try {
        Transaction tx(m_connection, identity, true);
        const bool result = tx.exec(sql, params).rows() == 1;
        tx.commit();
        return result;
    } catch (const DbError&) {
        return false;  // no privilege on the table, or a filter value of the wrong type
    }
}

}  // namespace zelmo::gateway
