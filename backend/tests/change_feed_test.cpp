/*
 * Runs the gateway's change feed against the live database and checks what the database writes to
 * its change log. In the first test ChangeFeed passes the ids of new changes to one callback,
 * which reads them through ChangeLog on a separate connection, and hands the changes read to a
 * second callback, which collects the test's own. This happens while pumpUntil() runs the event
 * loop. The second test uses no feed: it publishes a table of its own and looks straight into
 * realtime.change_log. Both skip when the backend is not configured.
 */
#include "backend_client.h"

#include "realtime/change_feed.h"
#include "realtime/change_log.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>
#include <supabase_testing/scratch_booking_category.h>

#include <QUuid>

#include <iostream>

using zelmo::backend_tests::BackendClient;
using zelmo::testing::ScratchBookingCategory;
using zelmo::gateway::Change;
using zelmo::gateway::ChangeFeed;
using zelmo::gateway::ChangeLog;
using zelmo::gateway::PgConnection;

namespace {

// The gateway's feed, run here against the database: one committed burst must be read in a handful
// of statements (one per wake-up), not one per change.
TEST(ChangeFeedTest, ABurstIsReadInAFewStatementsInCommitOrder) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    constexpr int kRows = 500;
    // The tag goes into the remarks of each inserted booking and is how the test tells its own
    // changes from those of other writers.
    const QString tag = QStringLiteral("feed-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const ScratchBookingCategory category(tag);  // before the feed: its own change holds the tag
    PgConnection connection(client.db.toUtf8());
    connection.open();
    ChangeLog log(connection);
    int reads = 0;
    std::vector<Change> seen;
    ChangeFeed feed(
        client.db.toUtf8(),
        [&](const QList<qint64>& ids) {
            // Each call of this callback is one read of the log, so the counter gives the number
            // of statements the burst took.
            ++reads;
            return log.read(ids);
        },
        [&](const std::vector<Change>& changes) {
            for (const Change& change : changes) {
                if (change.record.contains(tag.toUtf8())) {
                    seen.push_back(change);
                }
            }
        });
    // One insert statement creates the 500 rows, so they are committed together. The names run
    // from n0001 to n0500 and carry the order checked below.
    client.sql(QStringLiteral("insert into bookings (category_id, agent_id, name, remarks) "
                              "select '%1', (select id from profiles where email = 'agent@zelmo.local'), "
                              "'n' || lpad(g::text, 4, '0'), '%2' from generate_series(1, %3) g")
                   .arg(category.id(), tag)
                   .arg(kRows));
    // This has to be an ASSERT: the loop below indexes seen up to kRows - 1 and would read past
    // its end if changes were missing.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return seen.size() >= size_t(kRows); }, 20000)) << seen.size();
    std::cout << "[ figure ] " << kRows << " changes read in " << reads << " statement(s)\n";
    // Ten reads for 500 changes means at least 50 changes per read on average; one read per change
    // would give 500.
    EXPECT_LE(reads, 10);
    for (int i = 0; i < kRows; ++i) {
        // The number is padded to four digits like lpad in the insert: i = 0 looks for "n0001", i
        // = 499 for "n0500". The quotes belong to the search, so the whole name has to match.
        EXPECT_TRUE(seen[size_t(i)].record.contains(QStringLiteral("\"n%1\"").arg(i + 1, 4, 10, QLatin1Char('0')).toUtf8()))
            << seen[size_t(i)].record.constData();
        EXPECT_EQ(seen[size_t(i)].type, "INSERT");
    }
}

// Seeds pause the feed by switching the row trigger "realtime_capture" off; inserts, logged once per
// statement, must follow that switch like updates and deletes.
TEST(ChangeFeedTest, SwitchingTheCaptureOffPausesInsertsToo) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    // A table of its own keeps the switched-off trigger away from the tables other tests write to.
    const QString table = QStringLiteral("public.feed_switch_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    client.sql(QStringLiteral("create table %1 (id serial primary key, note text)").arg(table));
    client.sql(QStringLiteral("select realtime.publish('%1')").arg(table));
    // Joins the table's log entries in id order, as in "INSERT d,INSERT e". With no entries
    // string_agg gives null, which coalesce turns into an empty string. mid(7) cuts off "public.",
    // since the log holds the bare table name.
    const auto logged = [&] {
        return client.sql(QStringLiteral("select coalesce(string_agg(change_type || ' ' || (record ->> 'note'), ',' order by id), '') "
                                         "from realtime.change_log where table_name = '%1'")
                              .arg(table.mid(7)))
            .value(0)
            .value(0);
    };

    client.sql(QStringLiteral("alter table %1 disable trigger realtime_capture").arg(table));
    client.sql(QStringLiteral("insert into %1 (note) values ('a'), ('b')").arg(table));
    client.sql(QStringLiteral("update %1 set note = 'c' where note = 'a'").arg(table));
    // Neither the insert nor the update may have left an entry while the trigger was off.
    EXPECT_EQ(logged(), QString());

    client.sql(QStringLiteral("alter table %1 enable trigger realtime_capture").arg(table));
    client.sql(QStringLiteral("insert into %1 (note) values ('d'), ('e')").arg(table));
    client.sql(QStringLiteral("update %1 set note = 'f' where note = 'd'").arg(table));
    // The entries start at 'd', so the changes made during the pause are not logged afterwards
    // either.
    EXPECT_EQ(logged(), QStringLiteral("INSERT d,INSERT e,UPDATE f"));
    client.sql(QStringLiteral("drop table %1").arg(table));
    // The log entries live in a table of their own and outlast the dropped table, so they are
    // deleted separately.
    client.sql(QStringLiteral("delete from realtime.change_log where table_name = '%1'").arg(table.mid(7)));
}

}  // namespace
