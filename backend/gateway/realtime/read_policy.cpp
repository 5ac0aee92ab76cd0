#include "realtime/read_policy.h"

#include "db/transaction.h"
#include "rest/query_builder.h"

namespace zelmo::gateway {

const QString& ReadPolicy::condition(const TableInfo& table, const QString& role) {
    const std::pair<QString, QString> key{table.name, role};
    auto known = m_conditions.find(key);
    if (known == m_conditions.end()) {
        known = m_conditions.emplace(key, load(table, role)).first;
    }
    return known->second;
}

QString ReadPolicy::load(const TableInfo& table, const QString& role) {
    Transaction tx(m_connection, Identity::service(), true);
    // A policy binds the role when it names PUBLIC or a role whose privileges the role has, as row
    // security decides it. Every name the policies use comes out schema-qualified, so the condition
    // means the same under any search path; only their references to the table's own columns stay bare
    // (or carry its name).
    tx.exec(QStringLiteral("set local search_path = pg_catalog"));
    SqlParams params;
    const QString relation = params.add(QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name));
    const QString roleName = params.add(role);
    const PgResult result = tx.exec(
        QStringLiteral(
            "with t as (select oid, relrowsecurity, relforcerowsecurity, relowner from pg_class where oid = %1::regclass), "
            "r as (select oid, rolbypassrls from pg_roles where rolname = %2), "
            "p as (select pol.polpermissive as permissive, "
            "             coalesce('(' || pg_get_expr(pol.polqual, pol.polrelid) || ')', 'true') as qual "
            "        from pg_policy pol, t, r "
            "       where pol.polrelid = t.oid and pol.polcmd in ('r', '*') "
            "         and (0 = any (pol.polroles) or exists (select from pg_roles m where m.oid = any (pol.polroles) "
            "                                                 and pg_has_role(r.oid, m.oid, 'usage')))) "
            "select case when not t.relrowsecurity or r.rolbypassrls "
            "                 or (pg_has_role(r.oid, t.relowner, 'usage') and not t.relforcerowsecurity) then 'true' "
            "            else '(' || coalesce((select string_agg(qual, ' or ') from p where permissive), 'false') || ')' "
            "                 || coalesce((select ' and ' || string_agg(qual, ' and ') from p where not permissive), '') end "
            "  from t, r")
            .arg(relation, roleName),
        params);
    tx.commit();
    return result.rows() == 1 && !result.isNull(0, 0) ? result.text(0, 0) : QStringLiteral("false");
}

}  // namespace zelmo::gateway
