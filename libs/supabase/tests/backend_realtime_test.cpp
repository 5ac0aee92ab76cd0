#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <algorithm>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using zelmo::testing::pumpUntil;

class BackendRealtimeTest : public zelmo::testing::BackendTest {
protected:
    // A new booking of `agent` in `category`, named `name`; its id.
    static std::string insertBooking(SupabaseClient& agent, const zelmo::testing::ScratchBookingCategory& category,
                                     const std::string& name) {
        const Json row = await(agent.from("bookings")
                                   .insert({{"category_id", category.id().toStdString()},
                                            {"agent_id", agent.auth().currentUserId()->toStdString()},
                                            {"name", name}})
                                   .select("id")
                                   .single());
        return row["id"];
    }
    // Clients never delete bookings; the server does.
    static void deleteBooking(const std::string& id) {
        zelmo::testing::BackendDatabase::query("delete from public.bookings where id = $1::uuid", {QString::fromStdString(id)});
    }
};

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

    const zelmo::testing::ScratchBookingCategory category(uniqueTag());
    const std::string id = insertBooking(*agent, category, uniqueTag().toStdString());
    EXPECT_TRUE(pumpUntil([&] { return agentSide.count(ChangeEvent::Insert, id) == 1; }));

    await(agent->from("bookings").update({{"remarks", "called back"}}).eq("id", QString::fromStdString(id)).execute());
    ASSERT_TRUE(pumpUntil([&] { return agentSide.count(ChangeEvent::Update, id) == 1; }));
    // Other tests change bookings at the same time: look at this row's update only.
    const auto update = std::find_if(agentSide.changes.begin(), agentSide.changes.end(), [&](const PostgresChange& c) {
        return c.type == ChangeEvent::Update && c.record.value("id", std::string()) == id;
    });
    ASSERT_NE(update, agentSide.changes.end());
    EXPECT_EQ(update->record["remarks"], "called back");
    EXPECT_EQ(update->table, "bookings");

    deleteBooking(id);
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

    const zelmo::testing::ScratchBookingCategory category(uniqueTag());
    const std::string name = uniqueTag().toStdString();
    const std::string id = insertBooking(*agent, category, name);
    ASSERT_TRUE(pumpUntil([&] { return contains(id); })) << "insert not in the list";
    // Fetched and streamed rows are ordered together, newest first (timestamps from both sources compare
    // alike only because streamed values are brought to the REST form).
    const Json& list = emissions.back();
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_GE(list[i - 1]["created_at"].get<std::string>(), list[i]["created_at"].get<std::string>()) << list.dump();
    }

    await(agent->from("bookings").update({{"remarks", "confirmed by phone"}}).eq("id", QString::fromStdString(id)).execute());
    ASSERT_TRUE(pumpUntil([&] { return contains(id) && (*find(emissions.back(), id))["remarks"] == "confirmed by phone"; }))
        << "update not applied";
    EXPECT_EQ((*find(emissions.back(), id))["name"], name);

    deleteBooking(id);
    EXPECT_TRUE(pumpUntil([&] { return !contains(id); })) << "delete not applied";
    EXPECT_FALSE(failure);
}

}  // namespace
}  // namespace zelmo::supabase
