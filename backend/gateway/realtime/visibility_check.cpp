#include "realtime/visibility_check.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "rest/query_builder.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace zelmo::gateway {
namespace {

// The filter as SQL on the populated row `row`; values only ever as parameters.
QString filterCondition(const Binding& binding, const QString& row, SqlParams& params) {
    static const QHash<QString, QString> ops{{QStringLiteral("eq"), QStringLiteral("=")},
                                             {QStringLiteral("neq"), QStringLiteral("<>")},
                                             {QStringLiteral("lt"), QStringLiteral("<")},
                                             {QStringLiteral("lte"), QStringLiteral("<=")},
                                             {QStringLiteral("gt"), QStringLiteral(">")},
                                             {QStringLiteral("gte"), QStringLiteral(">=")}};
    const QString column = row + QLatin1Char('.') + QueryBuilder::quote(binding.column);
    if (binding.op == QLatin1String("in")) {
        QStringList values;
        for (const QString& value : binding.values) {
            values << params.add(value);
        }
        // An empty list matches nothing.
        return values.isEmpty() ? QStringLiteral("false") : QStringLiteral("%1 in (%2)").arg(column, values.join(QLatin1Char(',')));
    }
    return QStringLiteral("%1 %2 %3").arg(column, ops.value(binding.op), params.add(binding.values.value(0)));
}

}  // namespace

VisibilityCheck::Outcome VisibilityCheck::visible(const Identity& identity, const std::vector<Change>& changes,
                                                  const std::vector<size_t>& candidates, const Binding& binding) {
    // The candidates follow from the binding and the batch, so claims and binding name the answer.
    std::string key = identity.claims.dump();
    for (const QString* field : {&binding.event, &binding.schema, &binding.table, &binding.filter}) {
        key += '\n' + field->toStdString();
    }
    if (const auto known = m_batch.find(key); known != m_batch.end()) {
        return known->second;
    }
    return m_batch[key] = answer(identity, changes, candidates, binding);
}

VisibilityCheck::Outcome VisibilityCheck::answer(const Identity& identity, const std::vector<Change>& changes,
                                                 const std::vector<size_t>& candidates, const Binding& binding) {
    // Grouped by table and by whether the change is a delete: each group is one statement.
    std::map<std::pair<QString, bool>, std::vector<size_t>> groups;
    for (const size_t i : candidates) {
        groups[{changes[i].table, changes[i].type == QLatin1String("DELETE")}].push_back(i);
    }
    Outcome outcome;
    for (const auto& [key, group] : groups) {
        const TableInfo* table = m_catalog.table(key.first);
        if (table == nullptr || (!binding.column.isEmpty() && table->column(binding.column) == nullptr)) {
            continue;
        }
        const bool deleted = key.second;
        const std::vector<size_t> seen = readable(identity, *table, deleted, true, changes, group, binding);
        outcome.visible.insert(outcome.visible.end(), seen.begin(), seen.end());
        std::vector<size_t> updates;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(updates),
                     [&](size_t i) { return changes[i].type == QLatin1String("UPDATE"); });
        if (!deleted && !updates.empty() && keepsWholeOldRows(*table)) {
            const std::vector<size_t> oldSeen = readable(identity, *table, true, false, changes, updates, binding);
            std::set_difference(updates.begin(), updates.end(), oldSeen.begin(), oldSeen.end(), std::back_inserter(outcome.oldHidden));
        }
    }
    std::sort(outcome.visible.begin(), outcome.visible.end());
    std::sort(outcome.oldHidden.begin(), outcome.oldHidden.end());
    return outcome;
}

bool VisibilityCheck::keepsWholeOldRows(const TableInfo& table) {
    auto known = m_wholeOldRows.find(table.name);
    if (known == m_wholeOldRows.end()) {
        try {
            Transaction tx(m_connection, Identity::service(), true);
            SqlParams params;
            const PgResult result = tx.exec(
                QStringLiteral("select relreplident = 'f' from pg_catalog.pg_class where oid = %1::regclass")
                    .arg(params.add(QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name))),
                params);
            tx.commit();
            known = m_wholeOldRows.emplace(table.name, result.rows() == 1 && result.boolean(0, 0)).first;
        } catch (const DbError&) {
            return true;  // checked (and possibly held back) rather than shown unchecked
        }
    }
    return known->second;
}

std::vector<size_t> VisibilityCheck::readable(const Identity& identity, const TableInfo& table, bool oldRows, bool filtered,
                                              const std::vector<Change>& changes, const std::vector<size_t>& group,
                                              const Binding& binding) {
    std::vector<size_t> result;
    const QString relation = QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name);
    QByteArray rows = "[";
    for (const size_t i : group) {
        const QByteArray& row = oldRows ? changes[i].oldRecord : changes[i].record;
        rows += (rows.size() > 1 ? "," : "") + (row.isEmpty() ? QByteArray("null") : row);
    }
    rows += ']';
    SqlParams params;
    const QString list = params.add(std::optional<QByteArray>(rows));
    // The relation as a parameter of the privilege checks, bound once when one needs it.
    QString relationParam;
    const auto relationArgument = [&] {
        if (relationParam.isEmpty()) {
            relationParam = params.add(relation);
        }
        return relationParam;
    };
    // The populated row goes by the table's own name, as the columns in the table's policies refer to it.
    const QString row = QueryBuilder::quote(table.name);
    // Privileges are checked once per statement (initplans), row rules per row, and the filter last.
    QStringList conditions;
    if (oldRows) {
        QString rule;
        try {
            rule = m_readPolicy.condition(table, identity.role);
        } catch (const DbError&) {
            return result;  // without the table's rules nothing of it is shown
        }
        conditions << QStringLiteral("(select has_table_privilege(current_user, %1, 'select'))").arg(relationArgument())
                   << QLatin1Char('(') + rule + QLatin1Char(')');
    } else if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& key : table.primaryKey) {
            keys << QStringLiteral("t.%1 = %2.%1").arg(QueryBuilder::quote(key), row);
        }
        conditions << QStringLiteral("exists (select 1 from %1 t where %2)").arg(relation, keys.join(QLatin1String(" and ")));
    }
    if (filtered && !binding.column.isEmpty()) {
        conditions << QStringLiteral("(select has_column_privilege(current_user, %1, %2, 'select'))")
                          .arg(relationArgument(), params.add(binding.column))
                   << filterCondition(binding, row, params);
    }
    const QString sql = QStringLiteral("select e.ord from json_array_elements(%1::json) with ordinality e(value, ord) "
                                       "cross join lateral json_populate_record(null::%2, e.value) %3%4")
                            .arg(list, relation, row,
                                 conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QLatin1String(" and ")));
    try {
        Transaction tx(m_connection, identity, true);
        const PgResult rowsSeen = tx.exec(sql, params);
        tx.commit();
        for (int r = 0; r < rowsSeen.rows(); ++r) {
            const long long ordinal = rowsSeen.integer(r, 0);
            if (ordinal >= 1 && ordinal <= static_cast<long long>(group.size())) {
                result.push_back(group[size_t(ordinal - 1)]);
            }
        }
    } catch (const DbError&) {
        // No privilege on the table, or a filter value of the wrong type: nothing is visible.
    }
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace zelmo::gateway
