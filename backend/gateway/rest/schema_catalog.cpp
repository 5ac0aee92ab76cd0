/*
 * Reads PostgreSQL's system catalogs into memory and answers lookups from that copy. `load`
 * creates the tables from their columns first, since the later queries attach grants, keys and row
 * directories to those entries. The lookups hand out pointers into the stored containers, so
 * `load` must have finished before they are used, and running it again invalidates what they
 * returned earlier. `relationship` combines the foreign keys with the unique keys to decide how
 * two tables join.
 */
#include "rest/schema_catalog.h"

#include <base/json.h>

#include <algorithm>

namespace zelmo::gateway {
namespace {

// Parses an array's text form by dropping the braces and splitting at commas: "{id,org_id}" gives
// id and org_id. "{}" gives an empty list, where a plain split would give one empty name.
QStringList pgArray(const QString& text) {
    QString inner = text.mid(1, text.size() - 2);
    return inner.isEmpty() ? QStringList() : inner.split(QLatin1Char(','));
}

}  // namespace

void SchemaCatalog::load(PgConnection& connection, const QString& schema) {
    m_schema = schema;
    // Cleared first, so that a repeated load does not keep dropped tables or append the same keys
    // and functions twice.
    m_tables.clear();
    m_foreignKeys.clear();
    m_functions.clear();
    SqlParams params;
    const QString s = params.add(schema);
    // Covers ordinary and partitioned tables, views and materialized views. System columns have
    // attnum below 1, and dropped columns stay in pg_attribute with a flag, so both are filtered
    // out.
    const PgResult columns = connection.exec(
        QStringLiteral("select c.relname, a.attname, t.typname from pg_class c "
                       "join pg_namespace n on n.oid = c.relnamespace "
                       "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
                       "join pg_type t on t.oid = a.atttypid "
                       "where n.nspname = %1 and c.relkind in ('r', 'v', 'm', 'p') order by c.relname, a.attnum")
            .arg(s),
        params);
    // One row per column: the first creates the table's entry, the following ones append to it in
    // declaration order.
    for (int i = 0; i < columns.rows(); ++i) {
        TableInfo& table = m_tables[columns.text(i, 0)];
        table.schema = schema;
        table.name = columns.text(i, 0);
        table.columns.push_back({columns.text(i, 1), columns.text(i, 2)});
    }
    // A grant on a single column is enough to insert or update, hence the column-level test for
    // those two; DELETE can be granted just on the whole table. If the role does not exist, the
    // join yields no rows, the sets stay empty, and `RestService::write` refuses anonymous writes.
    const PgResult grants = connection.exec(
        QStringLiteral("select c.relname, has_any_column_privilege(r.oid, c.oid, 'INSERT'), "
                       "has_any_column_privilege(r.oid, c.oid, 'UPDATE'), has_table_privilege(r.oid, c.oid, 'DELETE') "
                       "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                       "cross join (select oid from pg_roles where rolname = 'anon') r "
                       "where n.nspname = %1 and c.relkind in ('r', 'v', 'm', 'p')")
            .arg(s),
        params);
    for (int i = 0; i < grants.rows(); ++i) {
        const auto table = m_tables.find(grants.text(i, 0));
        if (table == m_tables.end()) {
            continue;
        }
        // Must keep the order of the privilege columns in the select, as `w + 1` picks the
        // matching one.
        const char* writes[] = {"INSERT", "UPDATE", "DELETE"};
        for (int w = 0; w < 3; ++w) {
            if (grants.boolean(i, w + 1)) {
                table->anonymousWrites.insert(QLatin1String(writes[w]));
            }
        }
    }
    // Key and unique constraints, plus unique indexes (e.g. partial ones), with columns in key order.
    const PgResult keys = connection.exec(
        QStringLiteral("select c.relname, i.indisprimary, array_agg(a.attname order by k.ord)::text "
                       "from pg_index i join pg_class c on c.oid = i.indrelid "
                       "join pg_namespace n on n.oid = c.relnamespace "
                       "cross join lateral unnest(i.indkey) with ordinality k(attnum, ord) "
                       "join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum "
                       "where n.nspname = %1 and i.indisunique and i.indpred is null "
                       "group by c.relname, i.indexrelid, i.indisprimary")
            .arg(s),
        params);
    // One row per unique index. The condition `indpred is null` leaves out indexes with a
    // predicate, since those make their columns unique among some of the rows only. A primary key
    // is stored twice, as itself and among the unique keys, so that `relationship` has one list to
    // search.
    for (int i = 0; i < keys.rows(); ++i) {
        TableInfo& table = m_tables[keys.text(i, 0)];
        const QStringList cols = pgArray(keys.text(i, 2));
        if (keys.boolean(i, 1)) {
            table.primaryKey = cols;
        }
        table.uniqueKeys.push_back(cols);
    }
    const PgResult directories = connection.exec(
        QStringLiteral("select b.relname, format('%I.%I', vn.nspname, v.relname), "
                       "(select array_agg(a.attname order by a.attnum) from pg_attribute a "
                       "  where a.attrelid = v.oid and a.attnum > 0 and not a.attisdropped)::text "
                       "from internal.row_directories d join pg_class b on b.oid = d.base "
                       "join pg_namespace bn on bn.oid = b.relnamespace "
                       "join pg_class v on v.oid = d.directory join pg_namespace vn on vn.oid = v.relnamespace "
                       "where bn.nspname = %1")
            .arg(s),
        params);
    for (int i = 0; i < directories.rows(); ++i) {
        const auto table = m_tables.find(directories.text(i, 0));
        const QStringList listed = pgArray(directories.text(i, 2));
        // Hidden rows are told apart by primary key, so a directory without it is unusable.
        if (table != m_tables.end() && !table->primaryKey.isEmpty() &&
            std::all_of(table->primaryKey.begin(), table->primaryKey.end(),
                        [&](const QString& key) { return listed.contains(key); })) {
            table->directory = RowDirectory{directories.text(i, 1), listed};
        }
    }
    // Ordering by position keeps the two column lists paired: the nth referencing column belongs
    // to the nth referenced one. Keys that leave the schema on either side are skipped.
    const PgResult fks = connection.exec(
        QStringLiteral("select con.conname, src.relname, dst.relname, "
                       "(select array_agg(a.attname order by k.ord) from unnest(con.conkey) with ordinality k(n, ord) "
                       "  join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n)::text, "
                       "(select array_agg(a.attname order by k.ord) from unnest(con.confkey) with ordinality k(n, ord) "
                       "  join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n)::text "
                       "from pg_constraint con join pg_class src on src.oid = con.conrelid "
                       "join pg_class dst on dst.oid = con.confrelid "
                       "join pg_namespace n on n.oid = src.relnamespace "
                       "join pg_namespace dn on dn.oid = dst.relnamespace "
                       "where con.contype = 'f' and n.nspname = %1 and dn.nspname = %1")
            .arg(s),
        params);
    for (int i = 0; i < fks.rows(); ++i) {
        m_foreignKeys.push_back({fks.text(i, 0), fks.text(i, 1), pgArray(fks.text(i, 3)), fks.text(i, 2),
                                 pgArray(fks.text(i, 4))});
    }
    // The kind 'f' leaves out procedures, aggregates and window functions. Names and types travel
    // as JSON because a type such as "timestamp with time zone" contains spaces, which an array's
    // text form would put in quotes.
    const PgResult fns = connection.exec(
        QStringLiteral("select p.proname, coalesce(array_to_json(p.proargnames), '[]')::text, "
                       "coalesce((select json_agg(format_type(t, null)) from unnest(p.proargtypes) t), '[]')::text, "
                       "p.pronargdefaults, p.proretset, p.prorettype = 'void'::regtype, "
                       "rt.typtype = 'c' or p.prorettype = 'record'::regtype, p.provolatile = 'v' "
                       "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                       "join pg_type rt on rt.oid = p.prorettype "
                       "where n.nspname = %1 and p.prokind = 'f'")
            .arg(s),
        params);
    for (int i = 0; i < fns.rows(); ++i) {
        FunctionInfo fn;
        fn.schema = schema;
        fn.name = fns.text(i, 0);
        const QByteArray names = fns.bytes(i, 1);
        const QByteArray types = fns.bytes(i, 2);
        const Json argNames = Json::parse(names.begin(), names.end());
        const Json argTypes = Json::parse(types.begin(), types.end());
        // The types cover input arguments, while the names can also include output columns, so the
        // types set the length. For f(a integer) returning table(x, y), the names are a, x, y and
        // the types just integer, which leaves one argument, a. An unnamed argument gets an empty
        // name.
        for (std::size_t a = 0; a < argTypes.size(); ++a) {
            fn.argNames << (a < argNames.size() ? QString::fromStdString(argNames[a].get<std::string>()) : QString());
            fn.argTypes << QString::fromStdString(argTypes[a].get<std::string>());
        }
        // Counts the defaulted arguments at the end of the list; `RestService::rpc` subtracts it
        // to find the required ones.
        fn.defaults = int(fns.integer(i, 3));
        fn.returnsSet = fns.boolean(i, 4);
        fn.returnsVoid = fns.boolean(i, 5);
        fn.returnsComposite = fns.boolean(i, 6);
        fn.isVolatile = fns.boolean(i, 7);
        m_functions.push_back(std::move(fn));
    }
}

// Returns null for an unknown name. The match is exact, including case.
const TableInfo* SchemaCatalog::table(const QString& name) const {
    const auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &*it;
}

// Returns every overload of the name, or an empty list; choosing between them is left to the
// caller.
std::vector<const FunctionInfo*> SchemaCatalog::functions(const QString& name) const {
    std::vector<const FunctionInfo*> result;
    for (const auto& fn : m_functions) {
        if (fn.name == name) {
            result.push_back(&fn);
        }
    }
    return result;
}

std::variant<Relationship, SchemaCatalog::Ambiguous, SchemaCatalog::NotFound> SchemaCatalog::relationship(
    const QString& parent, const QString& target, const QString& hint) const {
    std::vector<Relationship> found;
    const auto matchesHint = [&](const ForeignKey& fk) {
        // A hint names either the constraint or its single column. A key over several columns can
        // be picked by constraint name alone.
        return hint.isEmpty() || fk.name == hint || fk.columns == QStringList{hint};
    };
    const auto isUnique = [&](const QString& tableName, const QStringList& cols) {
        const TableInfo* t = table(tableName);
        if (t == nullptr) {
            return false;
        }
        // Column order does not matter for uniqueness, so a unique key (a, b) also covers a
        // foreign key on (b, a). The lengths must match too.
        return std::any_of(t->uniqueKeys.begin(), t->uniqueKeys.end(), [&](const QStringList& key) {
            return std::is_permutation(key.begin(), key.end(), cols.begin(), cols.end());
        });
    };
    for (const auto& fk : m_foreignKeys) {
        if (!matchesHint(fk)) {
            continue;
        }
        // The parent holds the key, so each of its rows refers to at most one target row.
        if (fk.table == parent && fk.refTable == target) {
            found.push_back({&fk, true, true});
        }
        // In the reverse direction many target rows may point at one parent, unless the
        // referencing columns are unique. A key from a table to itself fits both directions, and
        // the last condition keeps just the forward one, so that it is not ambiguous with itself.
        if (fk.refTable == parent && fk.table == target && !(fk.table == fk.refTable && !found.empty() && found.back().fk == &fk)) {
            found.push_back({&fk, false, isUnique(fk.table, fk.columns)});
        }
    }
    if (found.empty()) {
        return NotFound{};
    }
    // Two keys to the same table, say billing_id and shipping_id both pointing at addresses, end
    // here unless a hint selects one.
    if (found.size() > 1) {
        Ambiguous ambiguous;
        for (const auto& rel : found) {
            ambiguous.candidates.push_back(rel.fk);
        }
        return ambiguous;
    }
    return found.front();
}

}  // namespace zelmo::gateway
