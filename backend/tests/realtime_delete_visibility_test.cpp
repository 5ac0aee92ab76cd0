// The realtime feed's check of deleted rows, run here against the database for every table of the
// exposed schema: a delete reaches a subscriber exactly when the subscriber could select the row before
// it went, and a filter never picks a row out of those it could not select.
#include "backend_client.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "realtime/visibility_check.h"
#include "rest/query_builder.h"
#include "rest/schema_catalog.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QScopeGuard>

#include <iostream>
#include <set>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::gateway::Binding;
using zelmo::gateway::Change;
using zelmo::gateway::DbError;
using zelmo::gateway::Identity;
using zelmo::gateway::PgConnection;
using zelmo::gateway::QueryBuilder;
using zelmo::gateway::SchemaCatalog;
using zelmo::gateway::SqlParams;
using zelmo::gateway::TableInfo;
using zelmo::gateway::Transaction;
using zelmo::gateway::VisibilityCheck;

namespace {

// The claims of a seeded account's access token, as the gateway reads them.
Identity signedIn(const BackendClient& client, const char* role) {
    const QList<QByteArray> parts = client.token(QLatin1String(role)).split('.');
    const QByteArray payload = QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding);
    return Identity{QStringLiteral("authenticated"), Json::parse(payload.begin(), payload.end())};
}

class RealtimeDeleteVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        connection.open();
        catalog.load(connection, QStringLiteral("public"));
        identities = {{"anonymous", Identity{}},
                      {"super_admin", signedIn(client, "super_admin")},
                      {"admin", signedIn(client, "admin")},
                      {"agent", signedIn(client, "agent")},
                      {"member", signedIn(client, "member")}};
    }

    // Up to 200 rows of the table (those `where` picks) as logged old rows of deletes, read as the owner.
    std::vector<Change> deletesOf(const TableInfo& table, const QString& where = QStringLiteral("true")) const {
        std::vector<Change> changes;
        const QString relation = QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name);
        for (const QStringList& row : client.sql(QStringLiteral("select to_json(t)::text from %1 t where %2 limit 200").arg(relation, where))) {
            changes.push_back(Change{table.schema, table.name, QStringLiteral("DELETE"), {}, row.value(0).toUtf8(), {}});
        }
        return changes;
    }

    // The old rows of `changes` as one JSON array.
    static QByteArray oldRows(const std::vector<Change>& changes) {
        QByteArray rows = "[";
        for (const Change& change : changes) {
            rows += (rows.size() > 1 ? "," : "") + change.oldRecord;
        }
        return rows + ']';
    }

    // The rows of `changes` (still in the table) that row-level security lets the identity select.
    std::vector<size_t> selectable(const Identity& identity, const TableInfo& table, const std::vector<Change>& changes) {
        const QString relation = QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name);
        QStringList keys;
        for (const QString& key : table.primaryKey) {
            keys << QStringLiteral("t.%1 = r.%1").arg(QueryBuilder::quote(key));
        }
        SqlParams params;
        const QString list = params.add(std::optional<QByteArray>(oldRows(changes)));
        std::vector<size_t> seen;
        try {
            Transaction tx(connection, identity, true);
            const auto result = tx.exec(QStringLiteral("select e.ord from json_array_elements(%1::json) with ordinality e(value, ord) "
                                                       "cross join lateral json_populate_record(null::%2, e.value) r "
                                                       "where exists (select 1 from %2 t where %3) order by e.ord")
                                            .arg(list, relation, keys.join(QLatin1String(" and "))),
                                        params);
            for (int i = 0; i < result.rows(); ++i) {
                seen.push_back(size_t(result.integer(i, 0) - 1));
            }
        } catch (const DbError&) {
            // No privilege on the table: nothing of it is selectable.
        }
        return seen;
    }

    // The rows of `changes` still in the table as they were logged: other tests change tables meanwhile,
    // and a row they changed or removed between the two checks proves nothing either way.
    std::vector<size_t> unchanged(const TableInfo& table, const std::vector<Change>& changes) {
        const QString relation = QueryBuilder::quote(table.schema) + QLatin1Char('.') + QueryBuilder::quote(table.name);
        SqlParams params;
        const QString list = params.add(std::optional<QByteArray>(oldRows(changes)));
        Transaction tx(connection, Identity::service(), true);
        const auto result = tx.exec(QStringLiteral("select e.ord from json_array_elements(%1::json) with ordinality e(value, ord) "
                                                   "where exists (select 1 from %2 t where to_jsonb(t) = e.value::jsonb) order by e.ord")
                                        .arg(list, relation),
                                    params);
        std::vector<size_t> found;
        for (int i = 0; i < result.rows(); ++i) {
            found.push_back(size_t(result.integer(i, 0) - 1));
        }
        return found;
    }
    static std::vector<size_t> among(const std::vector<size_t>& rows, const std::vector<size_t>& kept) {
        std::vector<size_t> both;
        std::set_intersection(rows.begin(), rows.end(), kept.begin(), kept.end(), std::back_inserter(both));
        return both;
    }

    // The messages of `changes` for which `condition` (on the row `r`) holds, read rules aside.
    std::vector<size_t> messagesMatching(const std::vector<Change>& changes, const QString& condition) {
        SqlParams params;
        const QString list = params.add(std::optional<QByteArray>(oldRows(changes)));
        Transaction tx(connection, Identity::service(), true);
        const auto result = tx.exec(QStringLiteral("select e.ord from json_array_elements(%1::json) with ordinality e(value, ord) "
                                                   "cross join lateral json_populate_record(null::public.sms_logs, e.value) r "
                                                   "where %2 order by e.ord")
                                        .arg(list, condition),
                                    params);
        std::vector<size_t> found;
        for (int i = 0; i < result.rows(); ++i) {
            found.push_back(size_t(result.integer(i, 0) - 1));
        }
        return found;
    }

    // Messages "Alpha secret" and "Zulu secret" in a conversation of the agent's and in one of the second
    // agent's (in that order), as logged old rows of deletes.
    std::vector<Change> messages() {
        client.sql(QStringLiteral("with t as (insert into sms_threads (our_number, contact_number, assigned_user_id) "
                                  "           select '+12125550100', '+1555' || '%1' || p.email, p.id from profiles p "
                                  "            where p.email in ('agent@zelmo.local', 'agent2@zelmo.local') returning id) "
                                  "insert into sms_logs (thread_id, direction, body, status) "
                                  "select t.id, 'inbound', b.body, 'delivered' from t, (values ('Alpha secret'), ('Zulu secret')) b(body)")
                       .arg(tag));
        return deletesOf(*catalog.table(QStringLiteral("sms_logs")),
                         QStringLiteral("thread_id in (select th.id from sms_threads th where th.contact_number like '+1555%1%') "
                                        "order by (select p.email from sms_threads th join profiles p on p.id = th.assigned_user_id "
                                        "          where th.id = t.thread_id) = 'agent@zelmo.local' desc, body")
                             .arg(tag));
    }
    void removeMessages() const { client.sql(QStringLiteral("delete from sms_threads where contact_number like '+1555%1%'").arg(tag)); }

    static Binding everyChangeOf(const QString& table, const QString& filter = {}) {
        Binding binding;
        binding.event = QStringLiteral("*");
        binding.schema = QStringLiteral("public");
        binding.table = table;
        binding.filter = filter;
        EXPECT_TRUE(binding.parseFilter());
        binding.assignId();
        return binding;
    }

    BackendClient client;
    PgConnection connection{client.db.toUtf8()};
    SchemaCatalog catalog;
    std::vector<std::pair<const char*, Identity>> identities;
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
};

TEST_F(RealtimeDeleteVisibilityTest, EveryTablesDeletesFollowItsReadRules) {
    VisibilityCheck visibility(connection, catalog);
    int splitTables = 0;  // tables whose rows some identity may see and another may not
    int tables = 0;
    for (const QStringList& name : client.sql(QStringLiteral(
             "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
             "where n.nspname = 'public' and c.relkind = 'r' "
             "and exists (select from pg_index i where i.indrelid = c.oid and i.indisprimary) order by 1"))) {
        const TableInfo* table = catalog.table(name.value(0));
        if (table == nullptr) {
            continue;
        }
        const std::vector<Change> changes = deletesOf(*table);
        if (changes.empty()) {
            continue;
        }
        ++tables;
        const Binding binding = everyChangeOf(table->name);
        std::set<size_t> counts;
        for (const auto& [role, identity] : identities) {
            SCOPED_TRACE(table->name.toStdString() + " as " + role);
            const std::vector<size_t> seen = visibility.visible(identity, changes, {binding}).visible[0];
            const std::vector<size_t> expected = selectable(identity, *table, changes);
            const std::vector<size_t> kept = unchanged(*table, changes);
            EXPECT_EQ(among(seen, kept), among(expected, kept));
            counts.insert(expected.size());
        }
        splitTables += counts.size() > 1 ? 1 : 0;
    }
    std::cout << "[ figure ] deletes checked on " << tables << " tables, " << splitTables << " of them seen differently by role\n";
    EXPECT_GE(splitTables, 5);
}

// A filter on a deleted row is only tested on rows the subscriber could read: a hidden message's
// text cannot be read off bit by bit with "body=lt.…" probes.
TEST_F(RealtimeDeleteVisibilityTest, FiltersOnDeletedRowsProbeOnlyReadableRows) {
    VisibilityCheck visibility(connection, catalog);
    const TableInfo* table = catalog.table(QStringLiteral("sms_logs"));
    ASSERT_NE(table, nullptr);
    const auto cleanUp = qScopeGuard([&] { removeMessages(); });
    const std::vector<Change> changes = messages();
    ASSERT_EQ(changes.size(), 4u);
    const Binding probe = everyChangeOf(QStringLiteral("sms_logs"), QStringLiteral("body=lt.M"));
    // The rows the probe matches, whoever may read them (compared as the database orders text).
    const std::vector<size_t> early = messagesMatching(changes, QStringLiteral("r.body < 'M'"));
    ASSERT_FALSE(early.empty());
    for (const auto& [role, identity] : identities) {
        SCOPED_TRACE(role);
        const std::vector<size_t> readable = selectable(identity, *table, changes);
        std::vector<size_t> expected;
        std::set_intersection(readable.begin(), readable.end(), early.begin(), early.end(), std::back_inserter(expected));
        EXPECT_EQ(visibility.visible(identity, changes, {probe}).visible[0], expected);
    }
}

// Where a table keeps whole old rows, an update shows its old values only to those who could read them:
// a message moved into the agent's conversation reaches the agent without where it was before.
TEST_F(RealtimeDeleteVisibilityTest, AnUpdatesOldValuesShowOnlyToThoseWhoCouldReadThem) {
    VisibilityCheck visibility(connection, catalog);
    const auto cleanUp = qScopeGuard([&] { removeMessages(); });
    const std::vector<Change> rows = messages();
    ASSERT_EQ(rows.size(), 4u);
    // The agent's "Alpha" message as it is now, and before: the second agent's "Alpha" under its id.
    Json before = Json::parse(rows[2].oldRecord.begin(), rows[2].oldRecord.end());
    const Json now = Json::parse(rows[0].oldRecord.begin(), rows[0].oldRecord.end());
    before["id"] = now["id"];
    const std::vector<Change> moved{Change{QStringLiteral("public"), QStringLiteral("sms_logs"), QStringLiteral("UPDATE"),
                                           rows[0].oldRecord, QByteArray::fromStdString(before.dump()), {}}};
    const Binding binding = everyChangeOf(QStringLiteral("sms_logs"));
    const struct {
        const char* role;
        bool seen;
        bool oldHidden;
    } cases[] = {{"agent", true, true}, {"admin", true, false}, {"member", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const Identity& identity =
            std::find_if(identities.begin(), identities.end(), [&](const auto& entry) { return std::string(entry.first) == c.role; })->second;
        const VisibilityCheck::Outcome& outcome = visibility.visible(identity, moved, {binding});
        EXPECT_EQ(outcome.visible[0], c.seen ? std::vector<size_t>{0} : std::vector<size_t>{});
        EXPECT_EQ(outcome.oldHidden, c.oldHidden ? std::vector<size_t>{0} : std::vector<size_t>{});
    }
}

// A channel's bindings are checked together: each brings what its own filter lets through of what the
// subscriber may read, and a filter whose value its column's type cannot take matches nothing, is named
// so that it is not asked again, and leaves the channel's other bindings working. More filters than one
// statement checks are checked in parts.
TEST_F(RealtimeDeleteVisibilityTest, AChannelsBindingsEachBringWhatTheirOwnFilterLetsThrough) {
    VisibilityCheck visibility(connection, catalog);
    const TableInfo* table = catalog.table(QStringLiteral("sms_logs"));
    ASSERT_NE(table, nullptr);
    const auto cleanUp = qScopeGuard([&] { removeMessages(); });
    const std::vector<Change> changes = messages();
    ASSERT_EQ(changes.size(), 4u);
    std::vector<Binding> bindings{everyChangeOf(QStringLiteral("sms_logs")),
                                  everyChangeOf(QStringLiteral("sms_logs"), QStringLiteral("body=lt.M")),
                                  everyChangeOf(QStringLiteral("sms_logs"), QStringLiteral("id=eq.not-an-id"))};
    for (int i = 0; i < 600; ++i) {
        bindings.push_back(everyChangeOf(QStringLiteral("sms_logs"), QStringLiteral("body=neq.padding-%1").arg(i)));
    }
    bindings.push_back(everyChangeOf(QStringLiteral("sms_logs"), QStringLiteral("body=gt.M")));
    const std::vector<size_t> early = messagesMatching(changes, QStringLiteral("r.body < 'M'"));
    const std::vector<size_t> late = messagesMatching(changes, QStringLiteral("r.body > 'M'"));
    for (const char* role : {"admin", "agent"}) {
        SCOPED_TRACE(role);
        const Identity& identity =
            std::find_if(identities.begin(), identities.end(), [&](const auto& entry) { return std::string(entry.first) == role; })->second;
        const std::vector<size_t> readable = selectable(identity, *table, changes);
        ASSERT_FALSE(readable.empty());
        visibility.startBatch();
        const VisibilityCheck::Outcome& outcome = visibility.visible(identity, changes, bindings);
        EXPECT_EQ(outcome.visible[0], readable);
        EXPECT_EQ(outcome.visible[1], among(readable, early));
        EXPECT_EQ(outcome.visible[2], std::vector<size_t>{});
        EXPECT_EQ(outcome.visible[bindings.size() - 2], readable);
        EXPECT_EQ(outcome.visible.back(), among(readable, late));
        EXPECT_EQ(outcome.unusable, std::vector<size_t>{2});
    }
}

}  // namespace
