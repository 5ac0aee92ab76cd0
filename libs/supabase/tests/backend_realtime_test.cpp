#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <algorithm>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using zelmo::testing::pumpUntil;

class BackendRealtimeTest : public zelmo::testing::BackendTest {};

// Records what one subscriber receives on a channel.
struct Listener {
    std::shared_ptr<RealtimeChannel> channel;
    std::vector<PostgresChange> changes;
    bool subscribed = false;
    QString lastError;

    Listener(SupabaseClient& client, const QString& name, PostgresChangesFilter filter) {
        channel = client.channel(name);
        channel->onPostgresChanges(std::move(filter), [this](const PostgresChange& c) { changes.push_back(c); });
        channel->subscribe([this](ChannelStatus status, const QString& message) {
            if (status == ChannelStatus::Subscribed) {
                subscribed = true;
            } else if (status != ChannelStatus::Joined) {
                lastError = message;
            }
        });
    }

    int count(ChangeEvent type, const std::string& id) const {
        return static_cast<int>(std::count_if(changes.begin(), changes.end(), [&](const PostgresChange& c) {
            const Json& row = type == ChangeEvent::Delete ? c.oldRecord : c.record;
            return c.type == type && row.value("id", std::string()) == id;
        }));
    }
};

TEST_F(BackendRealtimeTest, ChangesReachWhoMayReadTheRowOnly) {
    auto agent = signedIn("agent");
    auto member = signedIn("member");
    const PostgresChangesFilter bookings{ChangeEvent::All, "public", "bookings", {}};
    Listener agentSide(*agent, "bookings-" + uniqueTag(), bookings);
    Listener memberSide(*member, "bookings-" + uniqueTag(), bookings);
    ASSERT_TRUE(pumpUntil([&] { return agentSide.subscribed && memberSide.subscribed; }))
        << "agent: " << agentSide.lastError.toStdString() << " member: " << memberSide.lastError.toStdString();

    const Json row = await(agent->from("bookings").insert({{"customer_name", uniqueTag().toStdString()}}).select("id").single());
    const std::string id = row["id"];
    EXPECT_TRUE(pumpUntil([&] { return agentSide.count(ChangeEvent::Insert, id) == 1; }));

    await(agent->from("bookings").update({{"notes", "called back"}}).eq("id", QString::fromStdString(id)).execute());
    ASSERT_TRUE(pumpUntil([&] { return agentSide.count(ChangeEvent::Update, id) == 1; }));
    // Other tests change bookings at the same time: look at this row's update only.
    const auto update = std::find_if(agentSide.changes.begin(), agentSide.changes.end(), [&](const PostgresChange& c) {
        return c.type == ChangeEvent::Update && c.record.value("id", std::string()) == id;
    });
    ASSERT_NE(update, agentSide.changes.end());
    EXPECT_EQ(update->record["notes"], "called back");
    EXPECT_EQ(update->table, "bookings");

    await(agent->from("bookings").remove().eq("id", QString::fromStdString(id)).execute());
    EXPECT_TRUE(pumpUntil([&] { return agentSide.count(ChangeEvent::Delete, id) == 1; }));

    // The member may not read the agent's booking: no insert or update reaches them.
    pumpUntil([] { return false; }, 1000);
    EXPECT_EQ(memberSide.count(ChangeEvent::Insert, id), 0);
    EXPECT_EQ(memberSide.count(ChangeEvent::Update, id), 0);

    agent->removeChannel(agentSide.channel);
    member->removeChannel(memberSide.channel);
}

TEST_F(BackendRealtimeTest, FilteredChannelSeesOnlyItsRow) {
    auto member = signedIn("member");
    auto agent = signedIn("agent");
    const QString me = *member->auth().currentUserId();
    Listener own(*member, "current-profile-" + me,
                 {ChangeEvent::All, "public", "profiles", PostgresChangesFilter::equals("id", me)});
    ASSERT_TRUE(pumpUntil([&] { return own.subscribed; })) << own.lastError.toStdString();
    await(agent->rpc("set_presence", {{"p_presence", "away"}}).execute());  // someone else's row
    await(member->rpc("set_presence", {{"p_presence", "away"}}).execute());
    ASSERT_TRUE(pumpUntil([&] { return own.count(ChangeEvent::Update, me.toStdString()) >= 1; }));
    for (const PostgresChange& c : own.changes) {
        EXPECT_EQ(c.record["id"], me.toStdString());
        EXPECT_EQ(c.record["presence"], "away");
    }
    await(member->rpc("set_presence", {{"p_presence", "offline"}}).execute());
    await(agent->rpc("set_presence", {{"p_presence", "offline"}}).execute());
    member->removeChannel(own.channel);
}

TEST_F(BackendRealtimeTest, TableStreamEmitsTheWholeListAfterEachChange) {
    auto agent = signedIn("agent");
    std::vector<Json> emissions;
    std::exception_ptr failure;
    StreamOptions options;
    options.table = "bookings";
    options.orderBy = "created_at";
    options.limit = 50;
    auto stream = agent->stream(options, [&](const Json& rows) { emissions.push_back(rows); },
                                [&](std::exception_ptr e) { failure = e; });
    ASSERT_TRUE(pumpUntil([&] { return !emissions.empty(); })) << "no initial list";
    // Changes flow once the database subscription is live; inserting earlier could be missed.
    pumpUntil([] { return false; }, 1500);

    const auto find = [](const Json& rows, const std::string& id) {
        return std::find_if(rows.begin(), rows.end(), [&](const Json& r) { return r.value("id", std::string()) == id; });
    };
    const auto contains = [&](const std::string& id) { return find(emissions.back(), id) != emissions.back().end(); };

    const std::string name = uniqueTag().toStdString();
    const Json row = await(agent->from("bookings").insert({{"customer_name", name}}).select("id").single());
    const std::string id = row["id"];
    ASSERT_TRUE(pumpUntil([&] { return contains(id); })) << "insert not in the list";
    // Fetched and streamed rows are ordered together, newest first (timestamps from both sources compare
    // alike only because streamed values are brought to the REST form).
    const Json& list = emissions.back();
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_GE(list[i - 1]["created_at"].get<std::string>(), list[i]["created_at"].get<std::string>()) << list.dump();
    }

    await(agent->from("bookings").update({{"booking_status", "confirmed"}}).eq("id", QString::fromStdString(id)).execute());
    ASSERT_TRUE(pumpUntil([&] { return contains(id) && (*find(emissions.back(), id))["booking_status"] == "confirmed"; }))
        << "update not applied";
    EXPECT_EQ((*find(emissions.back(), id))["customer_name"], name);

    await(agent->from("bookings").remove().eq("id", QString::fromStdString(id)).execute());
    EXPECT_TRUE(pumpUntil([&] { return !contains(id); })) << "delete not applied";
    EXPECT_FALSE(failure);
}

}  // namespace
}  // namespace zelmo::supabase
