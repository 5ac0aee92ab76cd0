/*
 * Talks to the realtime endpoint over live WebSockets and checks message framing, delivery of
 * database changes, and how malformed or oversized input ends a connection. The tests of changes
 * join a channel first, then write bookings through SQL, and pump the event loop until the pushed
 * frames have been recorded by the socket. The tests of the wire format put WebSocket frames
 * together by hand and look at the raw bytes that come back. The fixture supplies a signed-in
 * agent, a booking category and a random tag; the delete and burst tests filter on that tag to see
 * their own rows only.
 */
#include "backend_client.h"
#include "phoenix_socket.h"
#include "raw_web_socket.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>
#include <supabase_testing/scratch_booking_category.h>

#include <QElapsedTimer>
#include <QUuid>

#include <iostream>
#include <memory>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::RawWebSocket;
using zelmo::testing::ScratchBookingCategory;
using zelmo::testing::pumpUntil;

namespace {

class RealtimeProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        const Json session = client.signIn("agent");
        agentId = QString::fromStdString(session["user"]["id"].get<std::string>());
        agentToken = QByteArray::fromStdString(session["access_token"].get<std::string>());
        // Twelve hex digits of a random UUID keep the tags of parallel or repeated runs apart. The
        // tag is written into the bookings as well, so filters can select by it.
        tag = QStringLiteral("rt-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        category = std::make_unique<ScratchBookingCategory>(tag);
    }
    // Also runs after a skipped SetUp, when no category was made; resetting an empty pointer does
    // nothing.
    void TearDown() override { category.reset(); }
    // Builds a list with one binding on the bookings table. An empty filter leaves the key out
    // altogether instead of sending an empty string.
    static Json bookings(const QString& event = QStringLiteral("*"), const QString& filter = {}) {
        Json binding{{"event", event.toStdString()}, {"schema", "public"}, {"table", "bookings"}};
        if (!filter.isEmpty()) {
            binding["filter"] = filter.toStdString();
        }
        return Json::array({binding});
    }
    // The new row's id comes back through the returning clause, so a test can match a pushed
    // change to the row it wrote.
    QString insertBooking() {
        return client.sql(QStringLiteral("insert into bookings (category_id, agent_id, name) values ('%1', '%2', '%3') returning id")
                              .arg(category->id(), agentId, tag)).value(0).value(0);
    }

    BackendClient client;
    QString agentId;
    QByteArray agentToken;
    QString tag;
    std::unique_ptr<ScratchBookingCategory> category;  // holds this test's bookings
};

TEST_F(RealtimeProtocolTest, Version2FramesAreArraysBothWays) {
    PhoenixSocket s(client, QStringLiteral("2.0.0"));
    ASSERT_TRUE(s.connected);
    const Json reply = s.join(QStringLiteral("realtime:v2"), agentToken, bookings());
    ASSERT_FALSE(reply.is_null()) << "no join reply";
    EXPECT_EQ(reply["join_ref"], "1");
    EXPECT_EQ(reply["topic"], "realtime:v2");
    EXPECT_EQ(reply["payload"]["status"], "ok");
    EXPECT_TRUE(reply["payload"]["response"]["postgres_changes"][0]["id"].is_number_integer());
    const Json system = s.find("system");
    EXPECT_EQ(system["join_ref"], "1");
    EXPECT_TRUE(system["ref"].is_null());

    s.send(nullptr, "2", QStringLiteral("phoenix"), "heartbeat", Json::object());
    // This topic was never joined, so the leave must be refused. Only the reply to "3" is awaited
    // before the one to "2" is read, which relies on the gateway answering in the order of
    // sending.
    s.send(nullptr, "3", QStringLiteral("realtime:elsewhere"), "phx_leave", Json::object());
    ASSERT_TRUE(pumpUntil([&] { return !s.find("phx_reply", "3").is_null(); }));
    const Json heartbeat = s.find("phx_reply", "2");
    EXPECT_EQ(heartbeat["topic"], "phoenix");
    EXPECT_TRUE(heartbeat["join_ref"].is_null());
    EXPECT_EQ(heartbeat["payload"], (Json{{"status", "ok"}, {"response", Json::object()}}));
    EXPECT_EQ(s.find("phx_reply", "3")["payload"]["response"]["reason"], "unmatched topic");

    const QString id = insertBooking();
    ASSERT_TRUE(pumpUntil([&] { return !s.find("postgres_changes").is_null(); }, 20000)) << "no change pushed";
    const Json change = s.find("postgres_changes");
    EXPECT_EQ(change["join_ref"], "1");
    EXPECT_TRUE(change["ref"].is_null());
    EXPECT_EQ(change["payload"]["data"]["record"]["id"], id.toStdString());
    // The ids tell the client which of its bindings a change matched, so they have to repeat the
    // id that the join reply gave to the single binding.
    EXPECT_EQ(change["payload"]["ids"], (Json::array({reply["payload"]["response"]["postgres_changes"][0]["id"]})));

    s.send("1", "4", QStringLiteral("realtime:v2"), "phx_leave", Json::object());
    ASSERT_TRUE(pumpUntil([&] { return !s.find("phx_reply", "4").is_null(); }));
    EXPECT_EQ(s.find("phx_reply", "4")["join_ref"], "1");
    // Checked at the end, over the raw text of the frames received so far: replies, the system
    // message and the change must all be arrays, with no object in the version 1 form among them.
    for (const QString& text : s.raw) {
        EXPECT_TRUE(text.startsWith(QLatin1Char('['))) << text.toStdString();
    }

    PhoenixSocket unknown(client, QStringLiteral("3.0.0"));
    EXPECT_TRUE(pumpUntil([&] { return unknown.closed; }))
        << "a socket asking for an unknown serializer stays open";
}

// Deletes name only the key, even where the table keeps whole old rows; a filter on another column
// still matches the old row.
TEST_F(RealtimeProtocolTest, DeletesCarryOnlyTheKeyWhateverTheReplicaIdentity) {
    client.sql(QStringLiteral("alter table bookings replica identity full"));
    // The setting belongs to the table and not to this connection, so it would outlast the test.
    // The destructor puts it back even when a failed ASSERT leaves the body early.
    struct Restore {
        const BackendClient& client;
        ~Restore() { client.sql(QStringLiteral("alter table bookings replica identity default")); }
    } restore{client};
    PhoenixSocket s(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(s.connected);
    // The filter names a column outside the key. The old row has that column only under full
    // replica identity, which is why the table is altered before the delete.
    ASSERT_EQ(s.join(QStringLiteral("realtime:deletes"), agentToken,
                     bookings(QStringLiteral("DELETE"), QStringLiteral("name=eq.") + tag))["payload"]["status"],
              "ok");
    const QString id = insertBooking();
    client.sql(QStringLiteral("delete from bookings where id = '%1'").arg(id));
    ASSERT_TRUE(pumpUntil([&] { return !s.changes().empty(); }, 20000)) << "delete not delivered";
    const Json data = s.changes().front();
    EXPECT_EQ(data["type"], "DELETE");
    // Compares the whole object, so a single further column of the old row in the message would
    // fail the test.
    EXPECT_EQ(data["old_record"], (Json{{"id", id.toStdString()}}));
    EXPECT_FALSE(data.contains("record"));
}

// The feed reads a burst in a few statements and checks visibility per subscriber for the whole
// batch; every change still arrives, in commit order, and only where row-level security allows.
TEST_F(RealtimeProtocolTest, ABurstOfChangesArrivesWholeAndInOrder) {
    constexpr int kRows = 500;
    PhoenixSocket agent(client, QStringLiteral("1.0.0"));
    // The second socket speaks the other protocol version and uses the same filter as the agent.
    // Nothing but row-level security then accounts for it receiving no rows.
    PhoenixSocket member(client, QStringLiteral("2.0.0"));
    ASSERT_TRUE(agent.connected && member.connected);
    const QString filter = QStringLiteral("remarks=eq.") + tag;
    ASSERT_EQ(agent.join(QStringLiteral("realtime:burst"), agentToken, bookings(QStringLiteral("INSERT"), filter))["payload"]["status"], "ok");
    ASSERT_EQ(member.join(QStringLiteral("realtime:burst"), client.token("member"), bookings(QStringLiteral("INSERT"), filter))["payload"]["status"], "ok");

    QElapsedTimer elapsed;
    elapsed.start();
    // The numbers are padded to four digits, giving n0001 to n0500, to match the names expected
    // below. The first arg call fills %1 to %3 in one pass, and the second fills the %4 that
    // remains.
    client.sql(QStringLiteral("insert into bookings (category_id, agent_id, name, remarks) "
                              "select '%1', '%2', 'n' || lpad(g::text, 4, '0'), '%3' from generate_series(1, %4) g")
                   .arg(category->id(), agentId, tag).arg(kRows));
    // The wait is much longer than the 5000 ms allowed below, so a slow feed fails with its
    // measured time and not merely with a timeout. The time includes the insert itself.
    ASSERT_TRUE(pumpUntil([&] { return agent.changes().size() >= size_t(kRows); }, 30000))
        << agent.changes().size() << " of " << kRows << " changes";
    const qint64 ms = elapsed.elapsed();
    std::cout << "[ figure ] " << kRows << " changes delivered in " << ms << " ms\n";
    EXPECT_LT(ms, 5000);
    const std::vector<Json> changes = agent.changes();
    // The wait ends at 500 or more; the exact count here also catches a change delivered twice.
    ASSERT_EQ(changes.size(), size_t(kRows));
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(changes[size_t(i)]["record"]["name"], QStringLiteral("n%1").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString());
    }
    // Absence cannot be waited for, so the loop runs a further 300 ms to let a wrongly sent change
    // arrive.
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(member.changes().empty()) << "a member saw an agent's bookings";
}

// A client frame without a mask fails the connection: it is closed with "protocol error" (1002) and
// the frame is not answered, while the same frame masked is.
TEST_F(RealtimeProtocolTest, AnUnmaskedClientFrameClosesTheConnection) {
    const QByteArray heartbeat = R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})";
    // The control case: the same bytes with a mask are answered, so the failure below can only
    // come from the missing mask.
    RawWebSocket masked(client);
    ASSERT_TRUE(masked.upgraded);
    masked.sendText(heartbeat);
    EXPECT_TRUE(masked.readUntil(R"("ref":"hb")"));
    EXPECT_FALSE(masked.closed);

    RawWebSocket unmasked(client);
    ASSERT_TRUE(unmasked.upgraded);
    unmasked.sendText(heartbeat, false);
    EXPECT_TRUE(unmasked.drainUntilClosed(15000)) << "still open";
    EXPECT_FALSE(unmasked.received.contains(R"("ref":"hb")"));
    // Byte 0x88 is a final frame with the close opcode, the next byte is the length, and the code
    // follows in network order: 0x03ea is 1002. Requiring it at the very start means nothing was
    // sent before the close.
    EXPECT_TRUE(unmasked.received.startsWith('\x88') && unmasked.received.mid(2, 2) == QByteArray("\x03\xea", 2))
        << "no close frame with code 1002: " << unmasked.received.toHex().constData();
}

// How a client cuts a message into fragments: a heartbeat in a few is answered; a message cut into a
// flood of fragments, or one whose fragments' declared lengths pass the 1 MiB message limit, is refused
// as its headers arrive (the second before the payload that would pass the limit is even sent), and a
// new socket is answered at once meanwhile.
TEST_F(RealtimeProtocolTest, AMessageIsRefusedAsItsFragmentsArriveOnceItIsCutTooFineOrGrowsPastTheLimit) {
    const QByteArray heartbeat = R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})";
    RawWebSocket fragmented(client);
    ASSERT_TRUE(fragmented.upgraded);
    // Opcode 0x1 starts the text, 0x0 continues it, and the flag marks the last piece. A ping
    // (0x9) sits between the pieces, as WebSocket allows for control frames, and must not disturb
    // the message being put together.
    fragmented.socket.write(RawWebSocket::frame(0x1, false, heartbeat.left(20)) + RawWebSocket::frame(0x9, true, "ping") +
                            RawWebSocket::frame(0x0, false, heartbeat.mid(20, 20)) + RawWebSocket::frame(0x0, true, heartbeat.mid(40)));
    EXPECT_TRUE(fragmented.readUntil(R"("ref":"hb")"));
    EXPECT_FALSE(fragmented.closed);

    // All the fragments together carry 500,005 bytes, well under 1 MiB, so the number of pieces is
    // what gets refused. None is marked as the last, so a gateway that waited for the end of the
    // message would never refuse it.
    QByteArray flood = RawWebSocket::frame(0x1, false, "aaaaa");
    for (int i = 0; i < 100000; ++i) {
        flood += RawWebSocket::frame(0x0, false, "aaaaa");
    }
    // One piece of 614,400 bytes fits in the limit of 1,048,576, but two make 1,228,800. The
    // second is sent as a header that declares its length with no payload behind it, so the
    // refusal has to come from the declared length.
    const QByteArray half(600 * 1024, 'a');
    const struct {
        const char* name;
        QByteArray bytes;
        quint16 closeCode;
    } cases[] = {
        {"100,000 five-byte fragments", flood, 1008},
        {"a second 600 KiB fragment declared", RawWebSocket::frame(0x1, false, half) + RawWebSocket::frame(0x0, true, {}, half.size()), 1009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawWebSocket attacker(client);
        ASSERT_TRUE(attacker.upgraded);
        QElapsedTimer timer;
        timer.start();
        attacker.socket.write(c.bytes);
        EXPECT_TRUE(attacker.drainUntilClosed(10000)) << "still open";
        std::cout << "[ figure ] " << c.name << ": closed after " << timer.elapsed() << " ms\n";
        // A client still writing when the connection closes may have it reset before it reads the close
        // frame (the kernel answers what arrives after the close with a reset); the code is checked
        // whenever the frame arrived.
        if (const qsizetype close = attacker.received.indexOf('\x88'); close >= 0) {
            // The code is two bytes, high byte first: 0x03 0xf0 gives 3 * 256 + 240 = 1008. The
            // casts keep a byte above 0x7f from turning negative where char is signed, and a
            // cut-off code counts as 0, which matches neither case.
            const QByteArray code = attacker.received.mid(close + 2, 2);
            EXPECT_EQ(code.size() == 2 ? (quint8(code[0]) << 8 | quint8(code[1])) : 0, c.closeCode);
        } else {
            std::cout << "[ figure ] " << c.name << ": reset before the close frame was read\n";
        }

        RawWebSocket other(client);
        ASSERT_TRUE(other.upgraded);
        other.sendText(heartbeat);
        EXPECT_TRUE(other.readUntil(R"("ref":"hb")"));
    }
}

}  // namespace
