/*
 * Turns a parsed REST query into PostgreSQL text for reads, counts, writes and function calls. The
 * public methods check column names against the table, throw RestError on a bad one, and share the
 * helpers for filters, order and select lists. Values are added to m_params while the text is
 * built, so the returned SQL belongs with that same SqlParams. Embeds recurse: projection() calls
 * embed(), which calls projection() for the children and hands conditions for inner embeds back
 * up. Statements that answer with rows end in replyRow().
 */
#include "rest/query_builder.h"

#include "rest/rest_error.h"

namespace zelmo::gateway {
namespace {

RestError unknownColumn(const TableInfo& table, const QString& column) {
    return RestError(400, QStringLiteral("42703"),
                     QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

// A like pattern as written in a filter, where '*' stands for '%'. A character after a backslash is
// kept as it is, so "\*", "\%" and "\_" match a literal star, percent sign and underscore.
QString likePattern(const QString& value) {
    QString pattern;
    pattern.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The pair is copied whole and the index moves past the escaped character, so that
        // character is not translated: "jo*\*" becomes "jo%\*". A lone backslash at the end takes
        // the other branch and is copied as it is.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            pattern += value[i];
            pattern += value[++i];
        } else {
            pattern += value[i] == QLatin1Char('*') ? QLatin1Char('%') : value[i];
        }
    }
    return pattern;
}

}  // namespace

// The one reply row of a statement: how many rows, the rows as a JSON array, the row alone when there
// is exactly one (the only case a reply sends it; taking it out of a long array would parse the whole
// array again), the statement's flag and the array's size. The array is aggregated once; past the
// bounds neither it nor the row is sent.
QString QueryBuilder::replyRow(const QString& rows, const QString& from, const QString& flag) {
    const QString most = m_params.add(QString::number(m_bounds.maxAnswerBytes));
    // The innermost select has no group by, so it gives one row even when nothing matched: n is 0,
    // json_agg is null and coalesce makes it '[]'. The middle select turns the array into text
    // once, and the outer one measures that text against the bound. The arguments go in through a
    // single arg() call, which does not look for place markers inside inserted text; chained calls
    // would break on an identifier holding "%1".
    return QStringLiteral("select _r.n, case when octet_length(_r.t) <= %4::bigint then _r.t end,"
                          " case when _r.n = 1 and octet_length(_r.t) <= %4::bigint then (_r.a -> 0)::text end, _r.f, octet_length(_r.t) "
                          "from (select _q.*, coalesce(_q.a, '[]')::text t from (select count(*) n, json_agg(%1) a, %3 f from %2) _q) _r")
        .arg(rows, from, flag, most);
}

// Doubles inner quotes so that a name cannot end its own quoting: my"col becomes "my""col". Quoted
// names are case-sensitive in PostgreSQL.
QString QueryBuilder::quote(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString QueryBuilder::relation(const TableInfo& table) const {
    return quote(table.schema) + QLatin1Char('.') + quote(table.name);
}

// Gives the text that follows "from"; callers add their own alias, so the two forms are
// interchangeable. With a directory, the rows hidden from the caller are added with just the
// columns the directory has. A table with a directory needs a primary key, since the key
// comparison is what tells hidden rows from readable ones.
QString QueryBuilder::readSource(const TableInfo& table) const {
    if (!table.directory) {
        return relation(table);
    }
    QStringList own;
    QStringList listed;
    for (const ColumnInfo& c : table.columns) {
        own << quote(c.name);
        // union all pairs columns by position, so a column the directory lacks is filled with null
        // instead of being left out.
        listed << (table.directory->columns.contains(c.name) ? QStringLiteral("_d.") + quote(c.name) : QStringLiteral("null"));
    }
    QStringList sameKey;
    for (const QString& key : table.primaryKey) {
        sameKey << QStringLiteral("_b.%1 = _d.%1").arg(quote(key));
    }
    // The existence probe runs under the caller's policies: rows the caller may read whole come from
    // the table, only the others from the directory.
    return QStringLiteral("(select %1 from %2 union all select %3 from %4 _d where not exists (select 1 from %2 _b where %5))")
        .arg(own.join(QLatin1String(", ")), relation(table), listed.join(QLatin1String(", ")), table.directory->relation,
             sameKey.join(QLatin1String(" and ")));
}

// Null means that the request set nothing for this level; conditions() and orderBy() accept null
// and return an empty string. The pointer refers into m_query and is valid as long as that is.
const Shape* QueryBuilder::shape(const QString& path) const {
    const auto it = m_query.shapes.find(path);
    return it == m_query.shapes.end() ? nullptr : &it->second;
}

// Gives the SQL for a column, or for a JSON value inside it, and throws if the table has no such
// column. With P as the placeholder for "tags", the path data->tags->>0 on t0 becomes
// (t0."data"::jsonb)->P::text->>0.
QString QueryBuilder::columnRef(const TableInfo& table, const QString& alias, const QString& column,
                                const std::vector<JsonStep>& path) {
    if (table.column(column) == nullptr) {
        throw unknownColumn(table, column);
    }
    QString ref = alias + QLatin1Char('.') + quote(column);
    if (path.empty()) {
        return ref;
    }
    ref = QStringLiteral("(%1::jsonb)").arg(ref);
    for (const JsonStep& step : path) {
        bool isIndex = false;
        // A step that parses as an unsigned number is written as an array index. Other keys are
        // bound, with a cast to text because the arrow operators exist for both integer and text
        // operands.
        step.key.toUInt(&isIndex);
        ref += step.asText ? QLatin1String("->>") : QLatin1String("->");
        ref += isIndex ? step.key : m_params.add(step.key) + QLatin1String("::text");
    }
    return ref;
}

// Renders one node and, for a group, its children by recursion. The placeholders are created on
// the way, so the text can be repeated within a statement without binding the values again.
QString QueryBuilder::filter(const FilterNode& node, const TableInfo& table, const QString& alias) {
    QString sql;
    if (node.kind != FilterNode::Kind::Leaf) {
        QStringList parts;
        for (const FilterNode& child : node.children) {
            parts << filter(child, table, alias);
        }
        // The parentheses keep an "or" group whole when the caller joins it to other conditions
        // with "and".
        sql = QLatin1Char('(') + parts.join(node.kind == FilterNode::Kind::And ? QLatin1String(" and ") : QLatin1String(" or ")) +
              QLatin1Char(')');
    } else {
        const QString col = columnRef(table, alias, node.column, node.path);
        // An op handled neither here nor by its own branch below has no SQL operator, so node.op
        // must be one of the known names. "neq" yields null against a null column and drops that
        // row, while "isdistinct" treats null as a comparable value.
        static const QHash<QString, QString> comparisons{
            {QStringLiteral("eq"), QStringLiteral("=")},   {QStringLiteral("neq"), QStringLiteral("<>")},
            {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("gte"), QStringLiteral(">=")},
            {QStringLiteral("lt"), QStringLiteral("<")},   {QStringLiteral("lte"), QStringLiteral("<=")},
            {QStringLiteral("cs"), QStringLiteral("@>")},  {QStringLiteral("cd"), QStringLiteral("<@")},
            {QStringLiteral("ov"), QStringLiteral("&&")},  {QStringLiteral("isdistinct"), QStringLiteral("is distinct from")},
            {QStringLiteral("match"), QStringLiteral("~")}, {QStringLiteral("imatch"), QStringLiteral("~*")}};
        if (node.op == QLatin1String("in")) {
            QStringList values;
            for (const QString& value : node.list) {
                values << m_params.add(value);
            }
            // SQL does not accept an empty "in ()", so an empty list becomes false and matches no
            // row; negated, it matches all of them.
            sql = values.isEmpty() ? QStringLiteral("false") : QStringLiteral("%1 in (%2)").arg(col, values.join(QLatin1Char(',')));
        } else if (node.op == QLatin1String("is")) {
            // The right side of "is" is a keyword and cannot be a bound parameter, so the value
            // goes into the text directly. It must therefore be checked against the fixed set
            // before it gets here.
            sql = node.value == QLatin1String("not_null") ? col + QLatin1String(" is not null")
                                                          : col + QLatin1String(" is ") + node.value;  // from a fixed set
        } else if (node.op == QLatin1String("like") || node.op == QLatin1String("ilike")) {
            // The cast to text lets patterns work on columns of other types, such as numbers or
            // uuids.
            sql = QStringLiteral("%1::text %2 %3").arg(col, node.op, m_params.add(likePattern(node.value)));
        } else if (node.op == QLatin1String("match") || node.op == QLatin1String("imatch")) {
            sql = QStringLiteral("%1::text %2 %3").arg(col, comparisons.value(node.op), m_params.add(node.value));
        } else {
            sql = QStringLiteral("%1 %2 %3").arg(col, comparisons.value(node.op), m_params.add(node.value));
        }
    }
    // "not" binds more loosely than comparisons, "in", "like" and "is" but tighter than "and", so
    // no parentheses are needed: not a = 1 and b = 2 negates the first part alone. A comparison
    // that gives null stays null when negated, so the row is still left out.
    return node.negate ? QStringLiteral("not %1").arg(sql) : sql;
}

// Joins the filters of one level with "and". An empty result means no filters, which callers test
// for before writing "where"; update() and remove() refuse to go on in that case.
QString QueryBuilder::conditions(const Shape* s, const TableInfo& table, const QString& alias) {
    QStringList parts;
    if (s != nullptr) {
        for (const FilterNode& node : s->filters) {
            parts << filter(node, table, alias);
        }
    }
    return parts.join(QLatin1String(" and "));
}

QString QueryBuilder::orderBy(const Shape* s, const TableInfo& table, const QString& alias) {
    if (s == nullptr || s->order.empty()) {
        return {};
    }
    QStringList terms;
    for (const OrderTerm& term : s->order) {
        QString sql = columnRef(table, alias, term.column, term.path) +
                      (term.descending ? QLatin1String(" desc") : QLatin1String(" asc"));
        // When unset, PostgreSQL's default applies: nulls last for ascending order, first for
        // descending.
        if (term.nullsFirst) {
            sql += *term.nullsFirst ? QLatin1String(" nulls first") : QLatin1String(" nulls last");
        }
        terms << sql;
    }
    return QStringLiteral(" order by ") + terms.join(QLatin1String(", "));
}

// Builds the select list of one level as a subquery without "from", to be placed in a lateral join
// where the alias is in scope. Conditions that inner embeds put on this level's rows are appended
// to parentConditions, and the caller decides whether to use them.
QString QueryBuilder::projection(const std::vector<SelectItem>& items, const TableInfo& table, const QString& alias,
                                 const QString& path, QStringList& parentConditions) {
    QStringList columns;
    for (const SelectItem& item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            // Columns are listed from the catalog rather than as alias.*, which keeps the helper
            // column _zelmo_inserted of an insert out of the reply.
            for (const ColumnInfo& c : table.columns) {
                columns << QStringLiteral("%1.%2 as %2").arg(alias, quote(c.name));
            }
            break;
        case SelectItem::Kind::Column: {
            QString ref = columnRef(table, alias, item.name, item.path);
            if (!item.cast.isEmpty()) {
                // Quoting confines the cast to a single type name. Quoted names are not folded to
                // lower case by PostgreSQL, so that is done here: TEXT becomes "text".
                ref = QStringLiteral("(%1)::%2").arg(ref, quote(item.cast.toLower()));
            }
            columns << QStringLiteral("%1 as %2").arg(ref, quote(item.outputName()));
            break;
        }
        case SelectItem::Kind::Embed:
            columns << embed(item, table, alias, path, parentConditions) + QLatin1String(" as ") + quote(item.outputName());
            break;
        }
    }
    return QStringLiteral("select ") + columns.join(QLatin1String(", "));
}

// Builds a correlated subquery that yields the related rows as JSON: an object or null for a
// to-one relationship, an array for a to-many one. It throws when no relationship or more than one
// fits the name and hint.
QString QueryBuilder::embed(const SelectItem& item, const TableInfo& parent, const QString& parentAlias,
                            const QString& path, QStringList& parentConditions) {
    const auto resolved = m_catalog.relationship(parent.name, item.name, item.hint);
    if (std::holds_alternative<SchemaCatalog::NotFound>(resolved)) {
        throw RestError(400, QStringLiteral("PGRST200"),
                        QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                            .arg(parent.name, item.name),
                        QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema '%3', but no matches were found.")
                            .arg(parent.name, item.name, parent.schema));
    }
    if (const auto* ambiguous = std::get_if<SchemaCatalog::Ambiguous>(&resolved)) {
        Json details = Json::array();
        QStringList options;
        // A foreign key held by the parent table points at one row of the other, hence
        // many-to-one; otherwise many rows may point at the parent. Each candidate also yields a
        // name!key form that the client can use to choose.
        for (const ForeignKey* fk : ambiguous->candidates) {
            details.push_back(Json{{"cardinality", fk->table == parent.name ? "many-to-one" : "one-to-many"},
                                   {"embedding", QStringLiteral("%1 with %2").arg(parent.name, item.name).toStdString()},
                                   {"relationship", QStringLiteral("%1 using %2(%3) and %4(%5)")
                                                        .arg(fk->name, fk->table, fk->columns.join(QLatin1Char(',')),
                                                             fk->refTable, fk->refColumns.join(QLatin1Char(',')))
                                                        .toStdString()}});
            options << QStringLiteral("'%1!%2'").arg(item.name, fk->name);
        }
        throw RestError(300, QStringLiteral("PGRST201"),
                        QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                            .arg(parent.name, item.name),
                        std::nullopt,
                        QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship in the 'details' key.")
                            .arg(item.name, options.join(QLatin1String(", "))))
            .withDetails(details);
    }
    const Relationship rel = std::get<Relationship>(resolved);
    const TableInfo* target = m_catalog.table(item.name);
    // The counter runs through the whole statement, giving t1, t2 and so on beside the root's t0,
    // so a table embedded in itself still has distinct aliases.
    const QString alias = QStringLiteral("t%1").arg(++m_aliases);
    // The key under which this embed's filters, order and paging are stored. Below "members", an
    // embed of users with alias u is looked up as "members.u"; without the alias it is
    // "members.users".
    const QString childPath = (path.isEmpty() ? QString() : path + QLatin1Char('.')) +
                              (item.alias.isEmpty() ? item.name : item.alias);
    const Shape* childShape = shape(childPath);

    QStringList where;
    // Columns of a composite key are paired by position. If the parent holds the key, its own
    // column is compared with the target's referenced one; otherwise the roles are swapped.
    for (qsizetype i = 0; i < rel.fk->columns.size(); ++i) {
        const QString& own = rel.fk->columns[i];
        const QString& ref = rel.fk->refColumns[i];
        where << (rel.parentHoldsKey ? QStringLiteral("%1.%2 = %3.%4").arg(alias, quote(ref), parentAlias, quote(own))
                                     : QStringLiteral("%1.%2 = %3.%4").arg(alias, quote(own), parentAlias, quote(ref)));
    }
    if (const QString filters = conditions(childShape, *target, alias); !filters.isEmpty()) {
        where << filters;
    }
    QStringList childConditions;
    // Conditions from inner embeds one level down limit the rows of this level, so they join its
    // own "where".
    const QString childProjection = projection(item.children, *target, alias, childPath, childConditions);
    where << childConditions;
    const QString whereSql = where.join(QLatin1String(" and "));
    // An inner embed also drops parent rows that have no match. The test reuses the full
    // condition, filters included, so a parent whose related rows are all filtered out goes too.
    if (item.inner) {
        parentConditions << QStringLiteral("exists (select 1 from %1 %2 where %3)").arg(readSource(*target), alias, whereSql);
    }
    // Read after the children were numbered, so the name may equal a nested one: with t1 around
    // t2, both use _p2. The nested _p2 is visible only inside its own subquery, so the two do not
    // clash.
    const QString projAlias = QStringLiteral("_p%1").arg(m_aliases);
    // A scalar subquery gives null when nothing matches and fails on a second row, which "limit 1"
    // prevents. Order and paging of the child level are not used here.
    if (rel.toOne) {
        return QStringLiteral("(select row_to_json(%1) from %2 %3 cross join lateral (%4) %1 where %5 limit 1)")
            .arg(projAlias, readSource(*target), alias, childProjection, whereSql);
    }
    const QString order = orderBy(childShape, *target, alias);
    QString paging;
    if (childShape != nullptr && childShape->limit) {
        paging += QStringLiteral(" limit %1").arg(*childShape->limit);
    }
    if (childShape != nullptr && childShape->offset) {
        paging += QStringLiteral(" offset %1").arg(*childShape->offset);
    }
    // Rows are filtered and paged in the inner select first, so the projection and its nested
    // embeds are applied to the kept rows. The order appears twice: inside, it decides which rows
    // the limit keeps; in json_agg, it fixes the order of the array, which the join does not
    // guarantee. Both selects use the same alias, so the same order text fits both places.
    return QStringLiteral("(select coalesce(json_agg(%1%2), '[]') from (select %3.* from %4 %3 where %5%2%6) %3 "
                          "cross join lateral (%7) %1)")
        .arg(projAlias, order, alias, readSource(*target), whereSql, paging, childProjection);
}

// Selects the page of root rows as t0, projects them through a lateral join and wraps the result
// in replyRow(). The row count in that reply is therefore the size of the page; count() gives the
// total.
QString QueryBuilder::read(const TableInfo& table) {
    const Shape* root = shape(QString());
    QStringList where;
    QStringList embedConditions;
    const QString proj = projection(m_query.select, table, QStringLiteral("t0"), QString(), embedConditions);
    if (const QString filters = conditions(root, table, QStringLiteral("t0")); !filters.isEmpty()) {
        where << filters;
    }
    where << embedConditions;
    const QString order = orderBy(root, table, QStringLiteral("t0"));
    // The configured maximum applies even when the request names no limit. With a maximum of 1000,
    // a request for 5000 gets 1000 and one for 20 gets 20.
    long long limit = m_bounds.maxRows;
    if (root != nullptr && root->limit) {
        limit = std::min<long long>(limit, *root->limit);
    }
    QString paging = QStringLiteral(" limit %1").arg(limit);
    if (root != nullptr && root->offset) {
        paging += QStringLiteral(" offset %1").arg(*root->offset);
    }
    // The order text is passed along with _p0 so that it ends up inside json_agg, as the page's
    // own order does not bind the aggregate.
    return replyRow(QStringLiteral("_p0") + order,
                    QStringLiteral("(select t0.* from %1 t0%2%3%4) t0 cross join lateral (%5) _p0")
                        .arg(readSource(table),
                             where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QLatin1String(" and ")),
                             order, paging, proj));
}

// Counts the rows read() would find without limit and offset, using the same source, filters and
// inner embed conditions.
QString QueryBuilder::count(const TableInfo& table) {
    QStringList where;
    QStringList embedConditions;
    // Called for the conditions it collects; the select list it returns is dropped.
    projection(m_query.select, table, QStringLiteral("t0"), QString(), embedConditions);
    if (const QString filters = conditions(shape(QString()), table, QStringLiteral("t0")); !filters.isEmpty()) {
        where << filters;
    }
    where << embedConditions;
    return QStringLiteral("select count(*) from %1 t0%2")
        .arg(readSource(table), where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QLatin1String(" and ")));
}

// Runs a write as the CTE _w and reads its returned rows as t0, so the usual projection and embeds
// work on them. The parts of one PostgreSQL statement share a snapshot, so embeds see the tables
// as they were before this write.
QString QueryBuilder::writeResult(const QString& cte, const TableInfo& table, bool withInserted) {
    // Inner embed conditions are ignored here: a row that was written is reported even when its
    // embed is empty.
    QStringList unused;
    const QString proj = projection(m_query.select, table, QStringLiteral("t0"), QString(), unused);
    return QStringLiteral("with _w as (%1) ").arg(cte) +
           replyRow(QStringLiteral("_p0"), QStringLiteral("_w t0 cross join lateral (%1) _p0").arg(proj),
                    withInserted ? QStringLiteral("coalesce(bool_or(t0._zelmo_inserted), false)") : QStringLiteral("false"));
}

// Inserts the objects of a JSON array in one statement. Columns not named in the list get their
// defaults; a listed column that an object lacks becomes null. Without returning, the result is
// the bare insert and not a reply row.
QString QueryBuilder::insert(const TableInfo& table, const QStringList& columns, const QByteArray& body, Conflict conflict,
                             bool returning) {
    QStringList quoted;
    for (const QString& c : columns) {
        if (table.column(c) == nullptr) {
            throw RestError(400, QStringLiteral("PGRST204"),
                            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name));
        }
        quoted << quote(c);
    }
    // The whole body is one parameter, which PostgreSQL converts to the table's column types
    // through the null::table row type.
    const QString payload = m_params.add(std::optional<QByteArray>(body));
    QString sql = QStringLiteral("insert into %1 as t0 (%2) select %2 from json_populate_recordset(null::%1, %3::json) _in")
                      .arg(relation(table), quoted.join(QLatin1String(", ")), payload);
    if (conflict != Conflict::None) {
        QStringList target;
        // Without an explicit conflict target the primary key is used.
        for (const QString& c : m_query.onConflict.isEmpty() ? table.primaryKey : m_query.onConflict) {
            if (table.column(c) == nullptr) {
                throw unknownColumn(table, c);
            }
            target << quote(c);
        }
        // Skipped rows are not returned by PostgreSQL, so a reply can hold fewer rows than the
        // body did.
        if (conflict == Conflict::Ignore) {
            sql += QStringLiteral(" on conflict (%1) do nothing").arg(target.join(QLatin1String(", ")));
        } else {
            QStringList sets;
            for (const QString& c : quoted) {
                // "excluded" is the row that was proposed for insertion, so the new values replace
                // the stored ones.
                sets << QStringLiteral("%1 = excluded.%1").arg(c);
            }
            sql += QStringLiteral(" on conflict (%1) do update set %2")
                       .arg(target.join(QLatin1String(", ")), sets.join(QLatin1String(", ")));
        }
    }
    if (!returning) {
        return sql;
    }
    // xmax is 0 for a freshly inserted row and non-zero for one that "do update" changed, which
    // tells created rows from merged ones.
    return writeResult(sql + QStringLiteral(" returning t0.*, (t0.xmax::text = '0') as _zelmo_inserted"), table, true);
}

// Sets the listed columns from a single JSON object on the rows matching the root filters. Order,
// limit and offset are not applied.
QString QueryBuilder::update(const TableInfo& table, const QStringList& columns, const QByteArray& body, bool returning) {
    QStringList sets;
    for (const QString& c : columns) {
        if (table.column(c) == nullptr) {
            throw RestError(400, QStringLiteral("PGRST204"),
                            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name));
        }
        sets << QStringLiteral("%1 = _in.%1").arg(quote(c));
    }
    const QString payload = m_params.add(std::optional<QByteArray>(body));
    const QString filters = conditions(shape(QString()), table, QStringLiteral("t0"));
    // Without this check a request with no filters would change the whole table.
    if (filters.isEmpty()) {
        throw RestError(400, QStringLiteral("21000"), QStringLiteral("UPDATE requires a WHERE clause"));
    }
    // _in has the same column names as the table, so the filters must carry the t0 alias to be
    // unambiguous.
    const QString sql = QStringLiteral("update %1 as t0 set %2 from json_populate_record(null::%1, %3::json) _in where %4")
                            .arg(relation(table), sets.join(QLatin1String(", ")), payload, filters);
    return returning ? writeResult(sql + QStringLiteral(" returning t0.*"), table, false) : sql;
}

QString QueryBuilder::remove(const TableInfo& table, bool returning) {
    const QString filters = conditions(shape(QString()), table, QStringLiteral("t0"));
    // As in update(), a request without filters is refused instead of emptying the table.
    if (filters.isEmpty()) {
        throw RestError(400, QStringLiteral("21000"), QStringLiteral("DELETE requires a WHERE clause"));
    }
    const QString sql = QStringLiteral("delete from %1 as t0 where %2").arg(relation(table), filters);
    return returning ? writeResult(sql + QStringLiteral(" returning t0.*"), table, false) : sql;
}

// Calls a function with named arguments taken from a JSON object. argumentNames must be drawn from
// function.argNames, since the index found is used directly.
QString QueryBuilder::call(const FunctionInfo& function, const QStringList& argumentNames, const QByteArray& body) {
    QStringList definitions;
    QStringList arguments;
    for (const QString& name : argumentNames) {
        const qsizetype index = function.argNames.indexOf(name);
        definitions << QStringLiteral("%1 %2").arg(quote(name), function.argTypes[index]);  // type text from the catalog
        // Named notation makes the order of arguments irrelevant and lets omitted ones take their
        // defaults.
        arguments << QStringLiteral("%1 := _a.%1").arg(quote(name));
    }
    const QString payload = m_params.add(std::optional<QByteArray>(body));
    // json_to_record needs at least one column definition, so a call without arguments selects the
    // payload instead. That still uses the bound parameter and gives one source row, hence one
    // call.
    const QString source = argumentNames.isEmpty()
                               ? QStringLiteral("(select %1::json) _a").arg(payload)
                               : QStringLiteral("json_to_record(%1::json) as _a(%2)").arg(payload, definitions.join(QLatin1String(", ")));
    const QString fn = quote(function.schema) + QLatin1Char('.') + quote(function.name);
    // A composite result is aggregated as a whole row and becomes an object. A scalar is read
    // through its column _v, so 7 is sent as [7] and not as [{"_v":7}].
    const QString value = function.returnsComposite ? QStringLiteral("_r")
                          : function.returnsVoid  ? QStringLiteral("null::json")
                                                  : QStringLiteral("_r._v");
    const QString columnAlias = function.returnsComposite ? QString() : QStringLiteral("(_v)");
    return replyRow(value, QStringLiteral("%1 cross join lateral %2(%3) as _r%4")
                               .arg(source, fn, arguments.join(QLatin1String(", ")), columnAlias));
}

}  // namespace zelmo::gateway
