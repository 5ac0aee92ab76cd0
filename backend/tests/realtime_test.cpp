/*
 * Checks the version 1.0.0 realtime protocol from a subscriber's side: the join handshake, who
 * receives which row changes, and what a delete reveals. A Subscriber connects, joins and waits
 * for the answer within its constructor, so a test can change rows as soon as it has one. Incoming
 * frames are appended to a list while the event loop is pumped, and the tests search that list
 * instead of handling events. The database is shared with other tests, so changes are picked out
 * by a marker or a row id.
 */
#include "backend_client.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>
#include <supabase_testing/scratch_booking_category.h>

#include <QDateTime>
#include <QWebSocket>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::testing::ScratchBookingCategory;

namespace {

// A realtime socket that records every frame it receives.
class Subscriber {
public:
    Subscriber(const BackendClient& client, const QByteArray& token, const Json& bindings) {
        // Connected before the socket is opened, so that no early frame is missed. The handler
        // runs only while the event loop is being pumped.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QByteArray bytes = text.toUtf8();
            frames.push_back(Json::parse(bytes.begin(), bytes.end()));
        });
        QString url = client.url;
        url.replace(QLatin1String("http://"), QLatin1String("ws://"));
        // The anonymous key in the address opens the connection; the user's own token travels in
        // the join message and decides which rows the channel may see.
        socket.open(QUrl(url + QStringLiteral("/realtime/v1/websocket?vsn=1.0.0&apikey=") + QString::fromLatin1(client.anonKey)));
        // Generous waits: the gateway serves every client on one event loop, and parallel tests load it.
        connected = zelmo::testing::pumpUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 15000);
        const Json join{{"topic", "realtime:test"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                        {"payload", Json{{"config", Json{{"postgres_changes", bindings}}}, {"access_token", token.toStdString()}}}};
        socket.sendTextMessage(QString::fromStdString(join.dump()));
        // An accepted join brings both a reply and a system message, and either one ends this
        // wait. The shorter wait after it gives the system message time to follow; a refused join
        // has none coming and just uses up that second.
        zelmo::testing::pumpUntil([this] { return find("system") != nullptr || find("phx_reply") != nullptr; }, 15000);
        zelmo::testing::pumpUntil([this] { return find("system") != nullptr; }, 1000);
    }
    // Gives the earliest frame with this event, or null. The pointer leads into the list of
    // frames, so it is good only until another frame arrives or the list is cleared.
    const Json* find(const char* event) const {
        for (const Json& frame : frames) {
            if (frame["event"] == event) {
                return &frame;
            }
        }
        return nullptr;
    }
    // Change events whose new record carries `marker` in "contact_number" (other tests write rows too).
    int changes(const std::string& marker) const {
        // The event is tested first, so replies and system messages are not searched for a record.
        // A record without the column yields null, which equals no marker.
        int n = 0;
        for (const Json& frame : frames) {
            n += frame["event"] == "postgres_changes" &&
                         frame["payload"]["data"]["record"].value("contact_number", Json()) == marker
                     ? 1
                     : 0;
        }
        return n;
    }
    // Searches from the newest frame backwards and returns null if no change has come. As with
    // find, the pointer does not survive another frame being added.
    const Json* lastChange() const {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if ((*it)["event"] == "postgres_changes") {
                return &*it;
            }
        }
        return nullptr;
    }

    QWebSocket socket;
    std::vector<Json> frames;
    bool connected = false;
};

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    BackendClient client;
};

TEST_F(RealtimeTest, JoinReplyHeartbeatAndUnmatchedTopic) {
    Subscriber s(client, client.token("agent"), Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "profiles"}}}));
    ASSERT_TRUE(s.connected);
    const Json* reply = s.find("phx_reply");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ((*reply)["ref"], "1");
    EXPECT_EQ((*reply)["payload"]["status"], "ok");
    EXPECT_TRUE((*reply)["payload"]["response"]["postgres_changes"][0]["id"].is_number_integer());
    EXPECT_EQ((*s.find("system"))["payload"]["message"], "Subscribed to PostgreSQL");

    // Clearing drops the join's frames, so the two answers can be counted and read by position. It
    // also ends the use of the reply pointer taken above.
    s.frames.clear();
    s.socket.sendTextMessage(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})");
    s.socket.sendTextMessage(R"({"topic":"realtime:other","event":"phx_leave","payload":{},"ref":"8"})");
    zelmo::testing::pumpUntil([&] { return s.frames.size() >= 2; });
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[0]["topic"], "phoenix");
    EXPECT_EQ(s.frames[0]["payload"]["status"], "ok");
    EXPECT_EQ(s.frames[1]["payload"]["response"]["reason"], "unmatched topic");

    // The constructor does not fail on a refused join; the refusal is found in the recorded reply.
    Subscriber bad(client, "not-a-token", Json::array());
    EXPECT_EQ((*bad.find("phx_reply"))["payload"]["status"], "error");
}

TEST_F(RealtimeTest, ChangesReachOnlySubscribersAllowedToReadTheRow) {
    const Json agentSession = client.signIn("agent");
    const QString agentId = QString::fromStdString(agentSession["user"]["id"].get<std::string>());
    // The admin row is looked up through SQL because the test needs a profile that the agent may
    // not read.
    const QString adminId = client.sql(QStringLiteral("select id from profiles where role = 'admin'")).value(0).value(0);
    const QByteArray agentToken = QByteArray::fromStdString(agentSession["access_token"].get<std::string>());
    const Json profiles = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "profiles"}}});
    Subscriber agent(client, agentToken, profiles);
    Subscriber filtered(client, agentToken,
                        Json::array({Json{{"event", "UPDATE"}, {"schema", "public"}, {"table", "profiles"},
                                          {"filter", ("id=eq." + agentId).toStdString()}}}));
    Subscriber admin(client, client.token("super_admin"), profiles);

    // The time in milliseconds makes the markers differ from those left in the table by earlier
    // runs.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const std::string adminMark = ("rt-a-" + stamp).toStdString();
    const std::string agentMark = ("rt-b-" + stamp).toStdString();
    // The admin's row is changed first and the agent's second. Once the second change has arrived,
    // the first has had its turn too, so its absence at the agent means something.
    client.sql(QStringLiteral("update profiles set contact_number = '%1' where id = '%2'").arg(QString::fromStdString(adminMark), adminId));
    client.sql(QStringLiteral("update profiles set contact_number = '%1' where id = '%2'").arg(QString::fromStdString(agentMark), agentId));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] {
        // Asks for exactly one: a duplicate would keep the condition false until the time runs out
        // and so fail the test.
        return admin.changes(agentMark) == 1 && agent.changes(agentMark) == 1 && filtered.changes(agentMark) == 1;
    }, 20000));
    zelmo::testing::pumpUntil([] { return false; }, 300);  // let stray deliveries arrive

    EXPECT_EQ(admin.changes(adminMark), 1);
    EXPECT_EQ(agent.changes(adminMark), 0);  // the admin's row is not readable by the agent
    // This subscriber is kept from the admin's row twice over, by its filter on the agent's id and
    // by row-level security.
    EXPECT_EQ(filtered.changes(adminMark), 0);
    const Json& data = (*agent.lastChange())["payload"]["data"];
    EXPECT_EQ(data["type"], "UPDATE");
    EXPECT_EQ(data["record"]["id"], agentId.toStdString());
    // An update also names the old row by its key alone, so the previous contact number is not
    // sent.
    EXPECT_EQ(data["old_record"], (Json{{"id", agentId.toStdString()}}));
    // The trailing Z marks the time as UTC.
    EXPECT_EQ(data["commit_timestamp"].get<std::string>().back(), 'Z');
}

TEST_F(RealtimeTest, DeletesCarryOnlyThePrimaryKey) {
    const Json session = client.signIn("agent");
    const QString agentId = QString::fromStdString(session["user"]["id"].get<std::string>());
    Subscriber agent(client, QByteArray::fromStdString(session["access_token"].get<std::string>()),
                     Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "bookings"}}}));
    const ScratchBookingCategory category(QStringLiteral("rt-delete"));
    const QString id = client.sql(QStringLiteral("insert into bookings (category_id, agent_id, name) values ('%1', '%2', 'rt-delete') "
                                                 "returning id")
                                      .arg(category.id(), agentId)).value(0).value(0);
    // Collects the changes of one type for this booking. An insert has the id in its record and a
    // delete in its old record, so both are tried, with empty defaults for the one that is absent.
    // The data is copied out, so the result stays usable when more frames arrive.
    const auto events = [&](const char* type) {
        std::vector<Json> found;
        for (const Json& frame : agent.frames) {
            if (frame["event"] == "postgres_changes" && frame["payload"]["data"]["type"] == type &&
                (frame["payload"]["data"].value("record", Json::object()).value("id", Json()) == id.toStdString() ||
                 frame["payload"]["data"].value("old_record", Json::object()).value("id", Json()) == id.toStdString())) {
                found.push_back(frame["payload"]["data"]);
            }
        }
        return found;
    };
    // Visibility is re-checked against the row as it is at delivery, so the insert must be seen
    // before the row goes away.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !events("INSERT").empty(); }, 20000));
    client.sql(QStringLiteral("delete from bookings where id = '%1'").arg(id));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !events("DELETE").empty(); }, 20000));
    // Counted only after the delete has come through, so an insert delivered a second time in
    // between would show.
    ASSERT_EQ(events("INSERT").size(), 1u);
    EXPECT_EQ(events("INSERT")[0]["record"]["name"], "rt-delete");
    EXPECT_EQ(events("DELETE")[0]["old_record"], (Json{{"id", id.toStdString()}}));
    EXPECT_FALSE(events("DELETE")[0].contains("record"));
}

}  // namespace
