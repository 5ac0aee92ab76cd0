/*
 * Turns a batch of table changes and one channel's bindings into lists of change indices by asking
 * PostgreSQL under the subscriber's identity. visible() looks for a ready answer and otherwise
 * calls answer(), which groups the changes, has readableSkippingUnusable() run the statement that
 * readable() builds, and spreads the returned rows over the bindings. Rows travel as positions: an
 * index into the changes, an ordinal in the JSON array sent to the database and a slot in the
 * filter list must keep matching each other. Cached answers are not keyed by the changes, so
 * startBatch() has to run before a different batch is asked about.
 */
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
    // The operators that take one value; "in" takes a list and is built separately below.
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
    // The three-string arg() fills its places in one pass, so a column name that itself contains
    // %2 is left as it is.
    return QStringLiteral("%1 %2 %3").arg(column, ops.value(binding.op), params.add(binding.values.value(0)));
}

// A filter value the column's type cannot take fails the statement with a data exception.
bool isValueError(const DbError& error) {
    // This is the SQLSTATE class; comparing an integer column with the text abc, for instance,
    // gives 22P02.
    return error.code().startsWith(QLatin1String("22"));
}

}  // namespace

// The returned reference points into m_batch and holds until startBatch() clears it, as adding
// keys to a std::map does not move its entries.
const VisibilityCheck::Outcome& VisibilityCheck::visible(const Identity& identity, const std::vector<Change>& changes,
                                                         const std::vector<Binding>& bindings) {
    // The candidates follow from the bindings and the batch, so claims and bindings name the answer.
    std::string key = identity.claims.dump();
    for (const Binding& binding : bindings) {
        for (const QString* field : {&binding.event, &binding.schema, &binding.table, &binding.filter}) {
            key += '\n' + field->toStdString();
        }
        // Marking a binding unusable changes the key, so the answer computed before the mark is
        // not served again.
        key += binding.usable ? "\n" : "\nunusable\n";
    }
    if (const auto known = m_batch.find(key); known != m_batch.end()) {
        return known->second;
    }
    // The right side is evaluated first, so when answer() throws, no empty outcome stays behind
    // under this key.
    return m_batch[key] = answer(identity, changes, bindings);
}

// Handles each group on its own: a table the catalog does not know, or whose statement fails, adds
// nothing to the lists, and the loop goes on with the next group.
VisibilityCheck::Outcome VisibilityCheck::answer(const Identity& identity, const std::vector<Change>& changes,
                                                 const std::vector<Binding>& bindings) {
    Outcome outcome;
    // One list per binding, in the order of the bindings, left empty where nothing matches.
    outcome.visible.resize(bindings.size());
    // Grouped by table and by whether the change is a delete: each group is one statement.
    std::map<std::pair<QString, bool>, std::vector<size_t>> groups;
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        if (std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.matches(change.schema, change.table, change.type); })) {
            // An INSERT and an UPDATE on orders share the key (orders, false), while a DELETE
            // there goes under (orders, true), because deletes are judged by their old row.
            groups[{change.table, change.type == QLatin1String("DELETE")}].push_back(i);
        }
    }
    for (const auto& [key, group] : groups) {
        const TableInfo* table = m_catalog.table(key.first);
        if (table == nullptr) {
            continue;
        }
        const bool deleted = key.second;
        const Change& sample = changes[group.front()];
        // The bindings that hear of this table's changes of this kind, and those of them with a filter.
        std::vector<size_t> listening;
        std::vector<size_t> filtered;
        for (size_t j = 0; j < bindings.size(); ++j) {
            const Binding& binding = bindings[j];
            // A group can mix inserts and updates, so one matching type is enough to listen; each
            // change's own type is matched again when the rows are handed out.
            const bool hears = std::any_of(group.begin(), group.end(), [&](size_t i) {
                return binding.matches(sample.schema, sample.table, changes[i].type);
            });
            // A filter on a column the catalog lacks must stay out of the shared statement: the
            // error it causes is no value error and would hide the whole group from the other
            // bindings.
            if (!hears || (!binding.column.isEmpty() && table->column(binding.column) == nullptr)) {
                continue;
            }
            listening.push_back(j);
            if (!binding.column.isEmpty()) {
                filtered.push_back(j);
            }
        }
        if (listening.empty()) {
            continue;
        }
        std::vector<Seen> seen;
        try {
            seen = readableSkippingUnusable(identity, *table, deleted, changes, group, bindings, filtered, outcome.unusable);
        } catch (const DbError&) {
            continue;  // no privilege on the table: nothing of it is visible
        }
        std::vector<size_t> updates;
        for (const Seen& row : seen) {
            const Change& change = changes[row.change];
            bool anyone = false;
            for (const size_t j : listening) {
                // The place in filtered is the place in row.passes. If filtered was {0, 3, 5} and
                // 3 proved unusable, it is now {0, 5}, and binding 5 reads passes[1]. Binding 3 is
                // no longer found and so passes nothing.
                const auto filter = std::find(filtered.begin(), filtered.end(), j);
                const bool passes = bindings[j].column.isEmpty() || (filter != filtered.end() && row.passes[size_t(filter - filtered.begin())]);
                if (passes && bindings[j].matches(change.schema, change.table, change.type)) {
                    outcome.visible[j].push_back(row.change);
                    anyone = true;
                }
            }
            // Only updates that some binding receives are worth the extra statement on old values.
            if (anyone && change.type == QLatin1String("UPDATE")) {
                updates.push_back(row.change);
            }
        }
        if (!deleted && !updates.empty() && keepsWholeOldRows(*table)) {
            // set_difference needs both lists sorted, and the statement promises no row order.
            std::sort(updates.begin(), updates.end());
            std::vector<size_t> oldSeen;
            try {
                for (const Seen& row : readable(identity, *table, true, changes, updates, {})) {
                    oldSeen.push_back(row.change);
                }
            } catch (const DbError&) {
                // Old values nobody could be shown to be allowed to read stay hidden.
            }
            std::sort(oldSeen.begin(), oldSeen.end());
            // With updates {1, 4, 6} and oldSeen {1, 6}, change 4 is added to oldHidden. After a
            // failed statement oldSeen is empty, so the whole list is added.
            std::set_difference(updates.begin(), updates.end(), oldSeen.begin(), oldSeen.end(), std::back_inserter(outcome.oldHidden));
        }
    }
    // Groups are visited by table name, not by position in the batch, so the ascending order is
    // restored here.
    for (std::vector<size_t>& visible : outcome.visible) {
        std::sort(visible.begin(), visible.end());
    }
    std::sort(outcome.oldHidden.begin(), outcome.oldHidden.end());
    return outcome;
}

// Tries all filters together first and takes the slow path only on a value error; other errors go
// to the caller. Three filters with a bad one among them cost five statements: the failed one,
// three single checks and the final one.
std::vector<VisibilityCheck::Seen> VisibilityCheck::readableSkippingUnusable(const Identity& identity, const TableInfo& table,
                                                                             bool oldRows, const std::vector<Change>& changes,
                                                                             const std::vector<size_t>& group,
                                                                             const std::vector<Binding>& bindings,
                                                                             std::vector<size_t>& filtered, std::vector<size_t>& unusable) {
    const auto filtersOf = [&bindings](const std::vector<size_t>& indices) {
        std::vector<const Binding*> filters;
        for (const size_t j : indices) {
            filters.push_back(&bindings[j]);
        }
        return filters;
    };
    try {
        return readable(identity, table, oldRows, changes, group, filtersOf(filtered));
    } catch (const DbError& error) {
        if (!isValueError(error)) {
            throw;
        }
    }
    // Some filter's value is not of its column's type: each filter alone tells which. Such a binding
    // matches nothing from now on, so this is paid once, by the channel that holds it.
    std::vector<size_t> usable;
    for (const size_t j : filtered) {
        try {
            // The rows are discarded; only whether the statement throws matters, so one row of the
            // group is enough.
            readable(identity, table, oldRows, changes, {group.front()}, {&bindings[j]});
            usable.push_back(j);
        } catch (const DbError& error) {
            if (!isValueError(error)) {
                throw;
            }
            unusable.push_back(j);
        }
    }
    // The caller reads passes by position in this list, so it must be the same list the final
    // statement uses.
    filtered = usable;
    return readable(identity, table, oldRows, changes, group, filtersOf(filtered));
}

// An answer is kept by table name for the life of the object, and startBatch() does not clear it.
// A failed lookup is not stored, so the next call asks again.
bool VisibilityCheck::keepsWholeOldRows(const TableInfo& table) {
    auto known = m_wholeOldRows.find(table.name);
    if (known == m_wholeOldRows.end()) {
        try {
            Transaction tx(m_connection, Identity::service(), true);
            SqlParams params;
            // The name is quoted before the regclass cast because PostgreSQL would otherwise fold
            // its capitals to lower case.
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

// Sends the group's rows as one JSON array, lets the database unfold them into rows of the table's
// type, and keeps those that meet the conditions. Each filter comes back as a boolean column
// beside the row's ordinal.
std::vector<VisibilityCheck::Seen> VisibilityCheck::readable(const Identity& identity, const TableInfo& table, bool oldRows,
                                                             const std::vector<Change>& changes, const std::vector<size_t>& group,
                                                             const std::vector<const Binding*>& filters) {
    if (filters.size() > kFiltersPerStatement) {
        // In parts, each a statement of its own; a row one part did not see passes none of its filters.
        std::map<size_t, Seen> rows;
        // 1,200 filters run as 500, 500 and 200. Each part's results are copied in at offset from,
        // into a row that starts out all false at full width.
        for (size_t from = 0; from < filters.size(); from += kFiltersPerStatement) {
            const auto end = filters.begin() + qsizetype(std::min(filters.size(), from + kFiltersPerStatement));
            for (const Seen& part : readable(identity, table, oldRows, changes, group, {filters.begin() + qsizetype(from), end})) {
                Seen& row = rows.try_emplace(part.change, Seen{part.change, std::vector<bool>(filters.size())}).first->second;
                std::copy(part.passes.begin(), part.passes.end(), row.passes.begin() + qsizetype(from));
            }
        }
        std::vector<Seen> result;
        for (auto& [change, row] : rows) {
            result.push_back(std::move(row));
        }
        return result;
    }
    const QString relation = QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name);
    QByteArray rows = "[";
    for (const size_t i : group) {
        const QByteArray& row = oldRows ? changes[i].oldRecord : changes[i].record;
        // A missing row is sent as null to keep the ordinals in step: for group {2, 5, 7} with
        // nothing for 5, ordinal 3 still means change 7.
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
    // Privileges are checked once per statement (initplans), row rules per row, and each filter last.
    QStringList conditions;
    // A deleted or overwritten row can no longer be looked up in the table, so the privilege and
    // the policies are applied to the sent values. A new row is looked up by its key, which brings
    // the table's own row-level security to bear.
    if (oldRows) {
        conditions << QStringLiteral("(select has_table_privilege(current_user, %1, 'select'))").arg(relationArgument())
                   << QLatin1Char('(') + m_readPolicy.condition(table, identity.role) + QLatin1Char(')');
    } else if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& key : table.primaryKey) {
            keys << QStringLiteral("t.%1 = %2.%1").arg(QueryBuilder::quote(key), row);
        }
        conditions << QStringLiteral("exists (select 1 from %1 t where %2)").arg(relation, keys.join(QLatin1String(" and ")));
    }
    QString columns;
    // Filters go in the select list rather than the where clause, since a row that fails one
    // binding may pass another. coalesce turns a comparison with a null column into false.
    for (const Binding* filter : filters) {
        columns += QStringLiteral(", coalesce((select has_column_privilege(current_user, %1, %2, 'select')) and %3, false)")
                       .arg(relationArgument(), params.add(filter->column), filterCondition(*filter, row, params));
    }
    const QString sql = QStringLiteral("select e.ord%1 from json_array_elements(%2::json) with ordinality e(value, ord) "
                                       "cross join lateral json_populate_record(null::%3, e.value) %4%5")
                            .arg(columns, list, relation, row,
                                 conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QLatin1String(" and ")));
    Transaction tx(m_connection, identity, true);
    const PgResult rowsSeen = tx.exec(sql, params);
    tx.commit();
    std::vector<Seen> result;
    for (int r = 0; r < rowsSeen.rows(); ++r) {
        // Column 0 is the ordinal, counted from 1, and filter f is in column f + 1.
        const long long ordinal = rowsSeen.integer(r, 0);
        if (ordinal < 1 || ordinal > static_cast<long long>(group.size())) {
            continue;
        }
        Seen seen{group[size_t(ordinal - 1)], std::vector<bool>(filters.size())};
        for (size_t f = 0; f < filters.size(); ++f) {
            seen.passes[f] = rowsSeen.boolean(r, int(f) + 1);
        }
        result.push_back(std::move(seen));
    }
    return result;
}

}  // namespace zelmo::gateway
