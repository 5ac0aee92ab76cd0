#include "fake_phoenix_server.h"
#include "fake_transport.h"

#include "supabase/table_stream.h"

#include "base/manual_clock.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

using zelmo::testing::pumpUntil;

// A filtered stream against a scripted server: which bindings it joins with, what it reads, and how
// it treats an update the filtered binding did not take.
TEST(TableStreamTest, FilteredStreamDropsRowsUpdatedOutOfTheFilter) {
    test::FakePhoenixServer server;
    ManualClock clock;
    RealtimeClient realtime(server.url(), "sb_publishable_key", false, clock);
    auto transport = std::make_shared<test::FakeTransport>([](const HttpRequest&) {
        return test::jsonReply(200, Json::parse(R"([{"id":1,"n":5},{"id":2,"n":7}])"));
    });
    RequestExecutor executor(transport, QUrl("http://127.0.0.1:9"), "sb_publishable_key");
    StreamOptions options;
    options.table = "items";
    options.filter = StreamFilter::gte("n", 5);
    options.orderBy = "id";
    options.ascending = true;
    std::vector<Json> lists;
    TableStream stream(executor, realtime, options, [&](const Json& rows) { lists.push_back(rows); }, {});
    ASSERT_TRUE(pumpUntil([&] { return !lists.empty() && !server.received.empty(); }));

    EXPECT_TRUE(test::decodedQuery(transport->requests.at(0)).contains("n=gte.5"))
        << test::decodedQuery(transport->requests.at(0)).toStdString();
    const Json join = server.received.at(0);
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"],
              Json::parse(R"([{"event":"*","schema":"public","table":"items","filter":"n=gte.5"},
                              {"event":"UPDATE","schema":"public","table":"items"},
                              {"event":"DELETE","schema":"public","table":"items"}])"));
    const auto push = [&](const char* type, std::vector<int> ids, const Json& record, const Json& old) {
        server.push({{"topic", join["topic"]}, {"event", "postgres_changes"}, {"ref", nullptr},
                     {"payload", {{"ids", ids}, {"data", {{"schema", "public"}, {"table", "items"}, {"type", type},
                                                          {"record", record}, {"old_record", old}}}}}});
    };
    const auto settled = [&](const char* expected) {
        return pumpUntil([&] { return lists.back() == Json::parse(expected); });
    };
    // The server numbers the bindings 100, 101, 102 in order.
    push("UPDATE", {100, 101}, {{"id", 2}, {"n", 9}}, {{"id", 2}});  // still inside
    EXPECT_TRUE(settled(R"([{"id":1,"n":5},{"id":2,"n":9}])"));
    push("UPDATE", {101}, {{"id", 1}, {"n", 1}}, {{"id", 1}});  // out of the filter
    EXPECT_TRUE(settled(R"([{"id":2,"n":9}])"));
    push("INSERT", {100}, {{"id", 3}, {"n", 6}}, nullptr);
    EXPECT_TRUE(settled(R"([{"id":2,"n":9},{"id":3,"n":6}])"));
    push("DELETE", {102}, nullptr, {{"id", 2}});  // deletes name only the key
    EXPECT_TRUE(settled(R"([{"id":3,"n":6}])"));
    push("UPDATE", {100, 101}, {{"id", 1}, {"n", 8}}, {{"id", 1}});  // back in
    EXPECT_TRUE(settled(R"([{"id":1,"n":8},{"id":3,"n":6}])"));
}

// A read answered from before a change the stream heard while waiting for it (reads and changes come
// by different ways) must not take the change back.
TEST(TableStreamTest, AChangeHeardWhileAReadIsUnderWayOutlivesItsOlderAnswer) {
    test::FakePhoenixServer server;
    ManualClock clock;
    RealtimeClient realtime(server.url(), "sb_publishable_key", false, clock);
    std::size_t answered = 0;
    auto transport = std::make_shared<test::FakeTransport>([&answered](const HttpRequest&) {
        ++answered;
        return test::jsonReply(200, Json::parse(R"([{"id":1,"status":"initiating"},{"id":2,"status":"ringing"}])"));
    });
    transport->clock = &clock;
    transport->latency = std::chrono::milliseconds(100);
    RequestExecutor executor(transport, QUrl("http://127.0.0.1:9"), "sb_publishable_key");
    StreamOptions options;
    options.table = "calls";
    options.orderBy = "id";
    options.ascending = true;
    std::vector<Json> lists;
    TableStream stream(executor, realtime, options, [&](const Json& rows) { lists.push_back(rows); }, {});
    ASSERT_TRUE(pumpUntil([&] { return !server.received.empty() && !transport->requests.empty(); }));
    const Json join = server.received.at(0);
    const auto push = [&](const char* type, const Json& record, const Json& old) {
        server.push({{"topic", join["topic"]}, {"event", "postgres_changes"}, {"ref", nullptr},
                     {"payload", {{"ids", {100}}, {"data", {{"schema", "public"}, {"table", "calls"}, {"type", type},
                                                          {"record", record}, {"old_record", old}}}}}});
    };
    push("UPDATE", {{"id", 1}, {"status", "canceled"}}, {{"id", 1}});
    push("DELETE", nullptr, {{"id", 2}});
    ASSERT_TRUE(pumpUntil([&] { return lists.size() == 1; }));  // the delete named a row not read yet

    // Every read still held now answers with the rows as they were before both changes.
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(pumpUntil([&] { return answered == transport->requests.size(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lists.back(), Json::parse(R"([{"id":1,"status":"canceled"}])"));
    for (const Json& list : lists) {
        EXPECT_NE(list, Json::parse(R"([{"id":1,"status":"initiating"},{"id":2,"status":"ringing"}])"));
    }
}

}  // namespace
}  // namespace zelmo::supabase
