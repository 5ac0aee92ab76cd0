// A realtime subscriber of each role listens to every change of tables whose rows differ in who may
// read them, and probes deleted rows with filters: it must hear of exactly the inserts, updates and
// deletes of the rows it may select, against the running backend.
#include "backend_client.h"
#include "phoenix_socket.h"
#include "scratch_account.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>
#include <supabase_testing/scratch_booking_category.h>

#include <QElapsedTimer>
#include <QUuid>

#include <iostream>
#include <map>
#include <memory>
#include <set>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScratchAccount;
using zelmo::backend_tests::text;
using zelmo::testing::ScratchBookingCategory;

namespace {

// Every change of these tables, and two probes on deleted rows: "does its text sort before M?".
const char* const kTables[] = {"bookings", "call_logs", "sms_logs", "feature_permissions"};
// Counts on bindings() adding the four tables of kTables first, at 0 to 3, so that the sms_logs
// probe lands at 4 and the bookings probe at 5. Another table in kTables moves the probe and this
// index with it.
constexpr size_t kMessageProbe = 4;  // index of the sms_logs probe among the bindings

// The order is part of the contract, since a test picks the probe's id out of the join reply by
// position. A deleted message can match two entries here: the one for any change of sms_logs and,
// when its body sorts before M, the probe.
Json bindings() {
    Json list = Json::array();
    for (const char* table : kTables) {
        list.push_back({{"event", "*"}, {"schema", "public"}, {"table", table}});
    }
    list.push_back({{"event", "DELETE"}, {"schema", "public"}, {"table", "sms_logs"}, {"filter", "body=lt.M"}});
    list.push_back({{"event", "DELETE"}, {"schema", "public"}, {"table", "bookings"}, {"filter", "name=lt.M"}});
    return list;
}

// One change as a subscriber heard of it: type and the row's id.
using Heard = std::pair<std::string, std::string>;

// One client of the feed with what it joined as. A client whose join was refused keeps its place
// in the list, so that it too is checked for having heard nothing.
struct Subscriber {
    std::string role;
    QByteArray token;
    std::unique_ptr<PhoenixSocket> socket;
    Json joinReply;

    // Tells something only once joinReply holds the answer to the join; until then the reply is
    // empty.
    bool joined() const { return joinReply["payload"]["status"] == "ok"; }
    // Keeps only changes to the given rows, because other writers may touch the same tables. The
    // result is a set, so neither order nor repeats survive; the burst test, which is about order,
    // compares lists instead.
    std::set<Heard> heard(const std::set<std::string>& ids) const {
        std::set<Heard> found;
        for (const Json& data : socket->changes()) {
            // A delete carries its row in old_record; inserts and updates are identified by the
            // new row in record.
            const Json& row = data["type"] == "DELETE" ? data["old_record"] : data["record"];
            const std::string id = text(row, "id");
            if (ids.count(id) != 0) {
                found.insert({data["type"].get<std::string>(), id});
            }
        }
        return found;
    }
};

// The tests write to a shared database, so what they add carries a random tag or hangs on a
// category named with it. The tag is how TearDown finds rows again, even when a test stopped
// halfway.
class RealtimeHostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        // The Id128 form has no braces or dashes, so the ten hex digits fit unchanged into phone
        // numbers, notes, route paths and LIKE patterns.
        tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp. The tag is still empty then, and the patterns
        // below would match far more than this test's rows, such as any contact number beginning
        // with +1555.
        if (!tag.isEmpty() && BackendClient::configured()) {
            // QString::arg has no escape for a percent sign, so the doubled ones around the tag
            // reach the database as they are; in a LIKE pattern two in a row match the same as
            // one.
            client.sql(QStringLiteral("delete from sms_threads where contact_number like '+1555%1%'; "
                                      "delete from call_logs where notes like '%%%1%%'; "
                                      "delete from feature_permissions where route_path = '/rt-%1'")
                           .arg(tag));
        }
    }

    // First column of the first row, which is how the id of an "insert ... returning id" comes
    // back. A query without rows gives an empty string, not an error.
    QString value(const QString& query) const { return client.sql(query).value(0).value(0); }
    QString userId(const char* email) const {
        return value(QStringLiteral("select id from profiles where email = '%1'").arg(QLatin1String(email)));
    }
    // The ids among `ids` of `table` that the token may select.
    std::set<std::string> selectable(const char* table, const std::set<std::string>& ids, const QByteArray& token) const {
        // Asks over REST with the subscriber's own token, so the expectation comes from the read
        // rules a client meets and not from a copy of them in this test. The rows must still exist
        // when this is called.
        QStringList list;
        for (const std::string& id : ids) {
            list << QString::fromStdString(id);
        }
        const Reply reply = client.send("GET", QStringLiteral("/rest/v1/%1?select=id&id=in.(%2)").arg(QLatin1String(table), list.join(',')),
                                        {}, {}, token);
        std::set<std::string> found;
        // An answer that is not an array, such as an error object, counts as no row being
        // selectable.
        for (const Json& row : reply.json().is_array() ? reply.json() : Json::array()) {
            found.insert(text(row, "id"));
        }
        return found;
    }
    // Waits until every subscriber that joined has heard of `change` to the marker row.
    void awaitMarker(const std::vector<Subscriber>& subscribers, const char* change) const {
        // The marker is the last row changed in a step, so a subscriber that has heard of it
        // should already have the step's earlier changes. That is what lets a test treat a change
        // not heard by then as one that was withheld, without a fixed pause.
        for (const Subscriber& s : subscribers) {
            // A refused subscriber would never hear the marker and would only use up the 20
            // seconds.
            if (s.joined()) {
                EXPECT_TRUE(zelmo::testing::pumpUntil(
                    [&] { return s.heard({marker.toStdString()}).count({change, marker.toStdString()}) != 0; }, 20000))
                    << s.role << " never heard " << change;
            }
        }
    }

    BackendClient client;
    QString tag;
    QString marker;  // a row every role may read, changed last in each step
};

// Runs in steps: join, insert, ask what each role may select, update, delete, compare. Joining
// comes first so that the inserts are heard, and the question comes between insert and update
// because after the deletes there is nothing left to select.
TEST_F(RealtimeHostileTest, EachRoleHearsOfExactlyTheRowsItMaySelect) {
    const ScratchBookingCategory category(QStringLiteral("rt-hostile-") + tag);
    const ScratchAccount deactivated(client);
    // The sign-in has to come before the deactivation below, so that the token is one issued while
    // the account was active.
    const QByteArray deactivatedToken =
        QByteArray::fromStdString(text(deactivated.signIn().json(), "access_token"));
    ASSERT_FALSE(deactivatedToken.isEmpty());
    // Deactivated behind the gateway's back (as a super admin's direct profile edit does): its token
    // is still unexpired and its session still there.
    client.sql(QStringLiteral("update profiles set is_active = false where id = '%1'").arg(deactivated.id()));

    std::vector<Subscriber> subscribers;
    // The agent must stay third: the probe check at the end takes it as subscribers[2].
    for (const char* role : {"super_admin", "admin", "agent", "member"}) {
        subscribers.push_back({role, client.token(QLatin1String(role)), nullptr, {}});
    }
    subscribers.push_back({"deactivated", deactivatedToken, nullptr, {}});
    subscribers.push_back({"anonymous", client.anonKey, nullptr, {}});
    for (Subscriber& s : subscribers) {
        s.socket = std::make_unique<PhoenixSocket>(client, QStringLiteral("1.0.0"));
        ASSERT_TRUE(s.socket->connected) << s.role;
        s.joinReply = s.socket->join(QStringLiteral("realtime:hostile"), s.token, bindings());
        // The deactivated account is the one whose join must be refused; the anonymous key is let
        // in and is limited by the read rules instead.
        EXPECT_EQ(s.joined(), s.role != "deactivated") << s.role << ": " << s.joinReply.dump();
    }

    // Two rows per table: one of the first agent's, one of the second agent's.
    const QString agent = userId("agent@zelmo.local");
    const QString agent2 = userId("agent2@zelmo.local");
    std::map<std::string, std::set<std::string>> rows;
    const auto add = [&](const char* table, const QString& insert) { rows[table].insert(value(insert).toStdString()); };
    for (const QString& owner : {agent, agent2}) {
        add("bookings", QStringLiteral("insert into bookings (category_id, agent_id, name) values ('%1', '%2', 'Alpha') returning id")
                            .arg(category.id(), owner));
        add("call_logs", QStringLiteral("insert into call_logs (user_id, direction, from_number, to_number, status, notes) "
                                        "values ('%1', 'outbound', '+12125550111', '+12125550101', 'completed', 'rt %2') returning id")
                             .arg(owner, tag));
        // The shared prefix with the tag is what the later updates, deletes and TearDown search
        // for, while the random four characters tell the two owners' conversations apart.
        const QString thread = value(QStringLiteral("insert into sms_threads (our_number, contact_number, assigned_user_id) "
                                                    "values ('+12125550100', '+1555%1' || left(md5(random()::text), 4), '%2') returning id")
                                         .arg(tag, owner));
        add("sms_logs", QStringLiteral("insert into sms_logs (thread_id, direction, body, status) "
                                       "values ('%1', 'inbound', 'Alpha secret', 'delivered') returning id")
                            .arg(thread));
    }
    // Inserted after the other rows because it is the marker awaited next. It also joins the rows
    // under test, so its own changes are expected of each role that can select it.
    marker = value(QStringLiteral("insert into feature_permissions (role, route_path) values ('member', '/rt-%1') returning id").arg(tag));
    rows["feature_permissions"].insert(marker.toStdString());
    awaitMarker(subscribers, "INSERT");

    // What each role may select, asked the way clients read.
    std::map<std::string, std::set<Heard>> expected;
    for (const Subscriber& s : subscribers) {
        for (const auto& [table, ids] : rows) {
            // A refused subscriber gets no expected changes at all, whatever its token could still
            // read over REST.
            for (const std::string& id : s.joined() ? selectable(table.c_str(), ids, s.token) : std::set<std::string>()) {
                // One answer stands for all three kinds of change, as the edits below leave a
                // row's owner, conversation and role alone.
                for (const char* type : {"INSERT", "UPDATE", "DELETE"}) {
                    expected[s.role].insert({type, id});
                }
            }
        }
    }
    // Two bookings, two calls, two messages and the marker make 7 rows, each inserted, updated and
    // deleted: 21 changes. Stopping here if the super admin sees fewer keeps the comparisons below
    // from passing on too little data.
    ASSERT_EQ(expected["super_admin"].size(), 3u * 7);  // every row
    EXPECT_EQ(expected["anonymous"].size(), 3u);        // the route row only

    // The marker's statement stands last here and in the delete below; moved up, it could be heard
    // before changes that are still on their way.
    client.sql(QStringLiteral("update bookings set remarks = 'edited' where category_id = '%1'; "
                              "update call_logs set disposition = 'edited' where notes = 'rt %2'; "
                              "update sms_logs set error_message = 'edited' where thread_id in "
                              "  (select id from sms_threads where contact_number like '+1555%2%'); "
                              "update feature_permissions set enabled = false where route_path = '/rt-%2'")
                   .arg(category.id(), tag));
    awaitMarker(subscribers, "UPDATE");
    client.sql(QStringLiteral("delete from bookings where category_id = '%1'; delete from call_logs where notes = 'rt %2'; "
                              "delete from sms_logs where thread_id in (select id from sms_threads where contact_number like '+1555%2%'); "
                              "delete from feature_permissions where route_path = '/rt-%2'")
                   .arg(category.id(), tag));
    awaitMarker(subscribers, "DELETE");

    // Looking for the ids of all rows, not just those a role may select, makes the comparison work
    // both ways: a change that is missing fails it, and so does one the role should not have
    // heard.
    std::set<std::string> every;
    for (const auto& [table, ids] : rows) {
        every.insert(ids.begin(), ids.end());
    }
    for (const Subscriber& s : subscribers) {
        EXPECT_EQ(s.heard(every), expected[s.role]) << s.role;
    }

    // The probe still works where it may: the agent hears of its own message's delete through it.
    const Subscriber& agentSubscriber = subscribers[2];
    const Json probeId = agentSubscriber.joinReply["payload"]["response"]["postgres_changes"][kMessageProbe]["id"];
    int probed = 0;
    for (const Json& frame : agentSubscriber.socket->frames) {
        if (frame.value("event", Json()) == "postgres_changes") {
            // A frame lists the ids of the bindings it matched, and the general sms_logs binding
            // can stand beside the probe, so the probe's id is searched for in the list.
            const Json& ids = frame["payload"]["ids"];
            probed += std::find(ids.begin(), ids.end(), probeId) != ids.end() ? 1 : 0;
        }
    }
    // Both deleted messages read "Alpha secret" and sort before M, but only one is in the agent's
    // conversation. A count of 2 would mean the filter had also answered for the second agent's
    // message.
    EXPECT_EQ(probed, 1);
}

// A burst of deletes, half of them the agent's: each role hears of those it may select, in commit
// order, and the figure shows what checking the old rows costs the feed.
TEST_F(RealtimeHostileTest, ADeleteBurstReachesEachRoleInCommitOrder) {
    constexpr int kRows = 3000;
    const ScratchBookingCategory category(QStringLiteral("rt-burst-") + tag);
    const Json deletes = Json::array({{{"event", "DELETE"}, {"schema", "public"}, {"table", "bookings"}}});
    std::vector<Subscriber> subscribers;
    for (const char* role : {"admin", "agent", "member"}) {
        subscribers.push_back({role, client.token(QLatin1String(role)), std::make_unique<PhoenixSocket>(client, QStringLiteral("1.0.0")), {}});
        subscribers.back().joinReply = subscribers.back().socket->join(QStringLiteral("realtime:burst"), subscribers.back().token, deletes);
        ASSERT_TRUE(subscribers.back().joined()) << role;
    }
    // Even numbers go to the agent and odd ones to the second agent, 1,500 each, so the rows a
    // role may see alternate with those it may not. The subscribers listen for deletes only and
    // hear nothing of this insert.
    client.sql(QStringLiteral("insert into bookings (category_id, agent_id, name) "
                              "select '%1', case when mod(g, 2) = 0 then '%2'::uuid else '%3'::uuid end, 'burst' "
                              "from generate_series(1, %4) g")
                   .arg(category.id(), userId("agent@zelmo.local"), userId("agent2@zelmo.local"))
                   .arg(kRows));
    // Collected while the rows exist; after the delete these ids are what picks this burst out of
    // the change log.
    const QStringList ids = [&] {
        QStringList list;
        for (const QStringList& row : client.sql(QStringLiteral("select id from bookings where category_id = '%1'").arg(category.id()))) {
            list << row.value(0);
        }
        return list;
    }();
    // Worked out from ownership before the delete: 3,000 rows for the admin, 1,500 for the agent
    // and none for the member.
    std::map<std::string, std::set<std::string>> visible;
    for (const Subscriber& s : subscribers) {
        for (const QStringList& row : client.sql(QStringLiteral("select id from bookings where category_id = '%1'%2")
                                                     .arg(category.id(), s.role == "admin"   ? QString()
                                                                         : s.role == "agent" ? QStringLiteral(" and agent_id = '%1'").arg(userId("agent@zelmo.local"))
                                                                                             : QStringLiteral(" and false")))) {
            visible[s.role].insert(row.value(0).toStdString());
        }
    }

    QElapsedTimer clock;
    clock.start();
    client.sql(QStringLiteral("delete from bookings where category_id = '%1'").arg(category.id()));
    for (const Subscriber& s : subscribers) {
        // For the member this holds at once, as it waits for 0 changes.
        EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return s.socket->changes().size() >= visible[s.role].size(); }, 60000)) << s.role;
    }
    std::cout << "[ figure ] " << kRows << " deletes reached admin, agent and member subscribers in " << clock.elapsed() << " ms\n";
    // Leaves 300 ms for changes beyond the expected number to arrive, which the waits above would
    // not notice, above all for the member. It comes after the figure is printed so as not to be
    // counted in it.
    zelmo::testing::pumpUntil([] { return false; }, 300);

    // Commit order, as the change log holds it.
    std::vector<std::string> order;
    for (const QStringList& row : client.sql(QStringLiteral("select old_record ->> 'id' from realtime.change_log where change_type = 'DELETE' "
                                                          "and table_name = 'bookings' and old_record ->> 'id' = any('{%1}'::text[]) order by id")
                                                 .arg(ids.join(',')))) {
        order.push_back(row.value(0).toStdString());
    }
    for (const Subscriber& s : subscribers) {
        std::vector<std::string> expected;
        // Filtering the log keeps its order, so comparing the two lists catches a swapped or
        // repeated delete as well as a missing one.
        std::copy_if(order.begin(), order.end(), std::back_inserter(expected), [&](const std::string& id) { return visible[s.role].count(id) != 0; });
        std::vector<std::string> heard;
        for (const Json& data : s.socket->changes()) {
            heard.push_back(text(data["old_record"], "id"));
        }
        EXPECT_EQ(heard, expected) << s.role;
    }
}

// A message moved into the agent's conversation reaches the agent without its old values (where it was
// before), and an admin with them.
TEST_F(RealtimeHostileTest, AnUpdateShowsOldValuesOnlyToThoseWhoCouldReadThem) {
    // With updates alone subscribed, the message's insert is not heard, and the first change each
    // subscriber gets is the move.
    const Json updates = Json::array({{{"event", "UPDATE"}, {"schema", "public"}, {"table", "sms_logs"}}});
    std::vector<Subscriber> subscribers;
    for (const char* role : {"agent", "admin"}) {
        subscribers.push_back({role, client.token(QLatin1String(role)), std::make_unique<PhoenixSocket>(client, QStringLiteral("1.0.0")), {}});
        subscribers.back().joinReply = subscribers.back().socket->join(QStringLiteral("realtime:moves"), subscribers.back().token, updates);
        ASSERT_TRUE(subscribers.back().joined()) << role;
    }
    QStringList threads;
    for (const char* email : {"agent@zelmo.local", "agent2@zelmo.local"}) {
        threads << value(QStringLiteral("insert into sms_threads (our_number, contact_number, assigned_user_id) "
                                        "values ('+12125550100', '+1555%1' || left(md5(random()::text), 4), '%2') returning id")
                             .arg(tag, userId(email)));
    }
    // Starts in threads[1], the second agent's conversation, and is then moved to threads[0], the
    // agent's. The agent may therefore read the new row but not the old one.
    const QString message = value(QStringLiteral("insert into sms_logs (thread_id, direction, body, status) "
                                                 "values ('%1', 'inbound', 'Alpha secret', 'delivered') returning id")
                                      .arg(threads[1]));
    client.sql(QStringLiteral("update sms_logs set thread_id = '%1' where id = '%2'").arg(threads[0], message));
    for (const Subscriber& s : subscribers) {
        // Has to stop the test on failure, because front() below needs at least one change.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !s.socket->changes().empty(); }, 20000)) << s.role;
    }
    const Json agentSaw = subscribers[0].socket->changes().front();
    EXPECT_EQ(agentSaw["record"]["thread_id"], threads[0].toStdString());
    // Compared as a whole object: the id alone may remain, and any other old column would fail
    // this, not just thread_id.
    EXPECT_EQ(agentSaw["old_record"], (Json{{"id", message.toStdString()}}));
    EXPECT_EQ(subscribers[1].socket->changes().front()["old_record"]["thread_id"], threads[1].toStdString());
}

}  // namespace
