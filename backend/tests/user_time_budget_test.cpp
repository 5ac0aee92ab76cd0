// A signed-in user's time on the database is counted once, whichever service took it: past its due
// on reads, the user is held back on writes and storage too, and no one else is. On a gateway of the
// test's own that allows each user a millisecond a second, no burst, and turns away at once a
// request that would wait longer than 100 ms.
#include "backend_client.h"
#include "fixture_gateway.h"

#include <gtest/gtest.h>

using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;

namespace {

TEST(UserTimeBudgetTest, TimeTakenOnReadsHoldsTheUserBackOnWritesAndStorageButNoOneElse) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    FixtureGateway gateway(BackendClient(), {QStringLiteral("--user-ms-per-second"), QStringLiteral("1"), QStringLiteral("--user-burst-ms"),
                                             QStringLiteral("0"), QStringLiteral("--queue-wait-ms"), QStringLiteral("100")});
    ASSERT_TRUE(gateway.running()) << "fixture gateway did not start";
    BackendClient& client = gateway.client;
    const QByteArray agent = client.token(QStringLiteral("agent"));
    const QByteArray admin = client.token(QStringLiteral("admin"));
    const QByteArray presence = R"({"p_presence":"available"})";

    // Nothing taken yet: the read goes straight through, and its time (far over a millisecond's due
    // a second) is the agent's due for the next seconds.
    const auto read = client.send("GET", QStringLiteral("/rest/v1/profiles?select=id&limit=1"), {}, {}, agent);
    EXPECT_EQ(read.status, 200) << read.body.constData();
    const auto write = client.send("POST", QStringLiteral("/rest/v1/rpc/set_presence"), presence, {}, agent);
    EXPECT_EQ(write.status, 503) << "the write was served beside reads over the agent's due";
    const auto listing = client.send("POST", QStringLiteral("/storage/v1/object/list/uploads"), R"({"prefix":""})", {}, agent);
    EXPECT_EQ(listing.status, 503) << "the listing was served beside reads over the agent's due";
    const auto other = client.send("POST", QStringLiteral("/rest/v1/rpc/set_presence"), presence, {}, admin);
    EXPECT_EQ(other.status, 204) << other.body.constData();
}

}  // namespace
