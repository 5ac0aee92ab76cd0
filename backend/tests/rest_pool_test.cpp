#include "backend_client.h"
#include "fixture_gateway.h"

#include "db/pg_connection.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>
#include <vector>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;

namespace {

// Two tables of their own on a gateway that knows them: one a test locks, one it reads and writes
// meanwhile. The gateway has four read connections, of which one caller may hold two, and lets a read
// wait on the lock as long as a test holds it; a write may wait three seconds.
class RestPoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!BackendClient::configured()) {
            return;
        }
        BackendClient owner;
        owner.sql(QStringLiteral(
            "set client_min_messages = warning;"
            "drop table if exists public.read_pool_locked, public.read_pool_notes;"
            "create table public.read_pool_locked (id integer primary key);"
            "create table public.read_pool_notes (id integer primary key, note text);"
            "grant select on public.read_pool_locked to anon, service_role;"
            "grant select, insert, update on public.read_pool_notes to anon, service_role;"
            "insert into public.read_pool_locked select generate_series(1, 3)"));
        gateway = std::make_unique<FixtureGateway>(
            owner, QStringList{QStringLiteral("--read-connections"), QStringLiteral("4"), QStringLiteral("--read-share"), QStringLiteral("2"),
                               QStringLiteral("--read-timeout-ms"), QStringLiteral("60000"), QStringLiteral("--write-timeout-ms"),
                               QStringLiteral("3000")});
    }
    static void TearDownTestSuite() {
        gateway.reset();
        if (BackendClient::configured()) {
            BackendClient().sql(QStringLiteral("drop table if exists public.read_pool_locked, public.read_pool_notes"));
        }
    }
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        ASSERT_TRUE(gateway && gateway->running()) << "fixture gateway did not start";
        owner.sql(QStringLiteral("truncate public.read_pool_notes"));
    }

    // Writes note `text` into row `id` (creating it the first time) and reads the row straight back.
    std::string writeThenRead(int id, const std::string& text) {
        const QByteArray body = QByteArray::fromStdString(Json{{"id", id}, {"note", text}}.dump());
        const auto written = gateway->client.send("POST", QStringLiteral("/rest/v1/read_pool_notes"), body,
                                                  {{"Prefer", "resolution=merge-duplicates"}});
        EXPECT_TRUE(written.status == 201 || written.status == 200) << written.status << written.body.constData();
        const auto read = gateway->client.send("GET", QStringLiteral("/rest/v1/read_pool_notes?select=note&id=eq.%1").arg(id));
        EXPECT_EQ(read.status, 200) << read.body.constData();
        const Json rows = read.json();
        return rows.is_array() && rows.size() == 1 ? zelmo::backend_tests::text(rows[0], "note") : std::string();
    }

    // How many of the gateway's reads wait on a lock of the locked table.
    int readsWaitingOnTheLock() const {
        return owner.sql(QStringLiteral("select count(*) from pg_stat_activity where pid <> pg_backend_pid() "
                                        "and wait_event_type = 'Lock' and query like '%read_pool_locked%'"))
            .value(0)
            .value(0)
            .toInt();
    }

    BackendClient owner;
    static inline std::unique_ptr<FixtureGateway> gateway;
};

TEST_F(RestPoolTest, AReadWaitingOnALockHoldsUpNeitherOtherReadsNorWrites) {
    // Another session holds the table, so a read of it waits inside the database until it lets go.
    PGconn* holder = PQconnectdb(owner.db.toUtf8().constData());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "begin; lock table public.read_pool_locked in access exclusive mode"));
    QNetworkReply* waiting = gateway->client.start("GET", QStringLiteral("/rest/v1/read_pool_locked?select=id&order=id"),
                                                   {}, {{"Prefer", "count=exact"}});
    const bool blocked = zelmo::testing::pumpUntil([&] { return readsWaitingOnTheLock() == 1; });
    EXPECT_TRUE(blocked) << "the read never reached the lock";

    // Meanwhile other reads answer, each after a write that it sees.
    for (int round = 0; round < 6; ++round) {
        const std::string note = "while waiting " + std::to_string(round);
        EXPECT_EQ(writeThenRead(round % 2 + 1, note), note);
    }
    EXPECT_FALSE(waiting->isFinished()) << "the waiting read answered before the lock was let go";

    PQclear(PQexec(holder, "commit"));
    PQfinish(holder);
    const auto late = zelmo::backend_tests::awaitReply(waiting);
    EXPECT_EQ(late.status, 200) << late.body.constData();
    EXPECT_EQ(late.json(), Json::parse(R"([{"id":1},{"id":2},{"id":3}])"));
    EXPECT_EQ(late.headers.value("content-range"), "0-2/3");
}

// A write whose filter costs the database long (a pattern with back-references, over a long text) holds
// one write connection: other callers' writes and reads go on meanwhile, and the database cancels it
// at the write time-out, answered as a service short of time (503, to be tried again shortly).
TEST_F(RestPoolTest, AWriteHeldUpInTheDatabaseHoldsUpNoOtherCallersWritesAndEndsAtTheWriteTimeOut) {
    owner.sql(QStringLiteral("insert into public.read_pool_notes values (99, 'held')"));
    // The row locked: the service key's update of it waits in the database.
    zelmo::gateway::PgConnection holder(owner.db.toUtf8());
    holder.open();
    holder.exec(QStringLiteral("begin; select 1 from public.read_pool_notes where id = 99 for update"));
    QElapsedTimer waited;
    waited.start();
    QNetworkReply* held = gateway->client.start("PATCH", QStringLiteral("/rest/v1/read_pool_notes?id=eq.99"), R"({"note":"changed"})",
                                                {}, gateway->client.serviceKey);
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] {
        return owner.sql(QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                        "and query like 'update%read_pool_notes%'"))
                   .value(0)
                   .value(0)
                   .toInt() == 1;
    })) << "the write never ran";

    for (int round = 0; round < 6; ++round) {
        const std::string note = "beside a held write " + std::to_string(round);
        EXPECT_EQ(writeThenRead(round % 2 + 1, note), note);
    }
    EXPECT_FALSE(held->isFinished()) << "the held write answered before its time-out";

    const auto late = zelmo::backend_tests::awaitReply(held);
    EXPECT_EQ(late.status, 503) << late.body.constData();
    EXPECT_EQ(late.headers.value("retry-after"), "1");
    EXPECT_EQ(late.json()["code"], "57014") << "not cancelled by the statement time-out";
    EXPECT_GE(waited.elapsed(), 3000);
    EXPECT_LT(waited.elapsed(), 10000);
    holder.exec(QStringLiteral("rollback"));
}

TEST_F(RestPoolTest, AReadSentAfterAWriteAnsweredSeesIt) {
    // More rounds than the gateway has read connections, so each of them answers one.
    for (int round = 0; round < 12; ++round) {
        const std::string note = "round " + std::to_string(round);
        EXPECT_EQ(writeThenRead(1, note), note) << "round " << round;
    }
}

TEST_F(RestPoolTest, ACallerFloodingThePoolWithSlowReadsHoldsOnlyItsShareAndOthersAreStillServed) {
    PGconn* holder = PQconnectdb(owner.db.toUtf8().constData());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "begin; lock table public.read_pool_locked in access exclusive mode"));
    // One caller (the service key) sends more reads that wait than the gateway has connections; one
    // connection of the six the client opens to a host stays for the other caller.
    std::vector<QNetworkReply*> slow;
    for (int i = 0; i < 5; ++i) {
        slow.push_back(gateway->client.start("GET", QStringLiteral("/rest/v1/read_pool_locked?select=id"), {}, {},
                                             gateway->client.serviceKey));
    }
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return readsWaitingOnTheLock() == 2; })) << readsWaitingOnTheLock();

    // Another caller's reads are answered meanwhile, and the flood never holds more than its share.
    for (int round = 0; round < 4; ++round) {
        const std::string note = "beside the flood " + std::to_string(round);
        EXPECT_EQ(writeThenRead(round + 1, note), note);
    }
    EXPECT_EQ(readsWaitingOnTheLock(), 2);

    PQclear(PQexec(holder, "commit"));
    PQfinish(holder);
    for (QNetworkReply* reply : slow) {
        EXPECT_EQ(zelmo::backend_tests::awaitReply(reply).status, 200);
    }
}

}  // namespace
