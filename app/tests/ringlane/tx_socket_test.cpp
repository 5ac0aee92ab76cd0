/*
 * Drives a socket wrapper against a local signalling server and checks what its owner is told on
 * open, message, close and failure. The fixture's callbacks record events in a counter and two
 * lists, and the tests compare those records after running the event loop. Where a test expects
 * silence it lets events settle first, since a late callback would otherwise be missed.
 */
#include "base/manual_clock.h"
#include "ringlane/tx_socket.h"
#include "telephony_sim/signalling_server.h"
#include "testing/event_loop.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

class TxSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // The port is known only once the server listens, so the address is built after that.
        socket.hostAddress = QStringLiteral("ws://127.0.0.1:%1").arg(server.port());
        socket.onOpen = [this] { ++opened; };
        socket.onMessage = [this](const QString& text) { messages << text; };
        socket.onClose = [this](int code, const QString& reason) { closes.emplace_back(code, reason); };
    }
    void settle() {
        zelmo::testing::pumpUntil([] { return false; }, 200);
    }

    ManualClock clock;
    telsim::SignallingServer server;
    // Built from clock, which therefore has to be declared above it.
    TxSocket socket{clock};
    int opened = 0;
    QStringList messages;
    std::vector<std::pair<int, QString>> closes;
};

TEST_F(TxSocketTest, OnlyTheLatestConnectReachesTheOwner) {
    socket.connect();
    // The second call replaces an attempt still in progress; a leftover first one would raise
    // opened to 2 during settle().
    socket.connect();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return opened == 1; }));
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(socket.isOpen());
    server.sendText(QStringLiteral("hello"));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return messages.size() == 1; }));
    EXPECT_TRUE(closes.empty());
}

TEST_F(TxSocketTest, CloseWhileOpeningReportsNothing) {
    socket.connect();
    socket.close();
    settle();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(closes.empty());
    socket.send(QStringLiteral("dropped"));  // not open: silently dropped
}

TEST_F(TxSocketTest, FailedOpenIsReportedAsCode500) {
    // Listening briefly and closing again yields a local port with nothing behind it, so the
    // connection attempt fails.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    unused.close();
    socket.hostAddress = QStringLiteral("ws://127.0.0.1:%1").arg(port);
    socket.connect();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !closes.empty(); }));
    EXPECT_EQ(closes[0].first, 500);
    EXPECT_EQ(opened, 0);
}

TEST_F(TxSocketTest, PlainTextToARemoteHostIsRefused) {
    socket.hostAddress = QStringLiteral("ws://example.com:80");
    socket.connect();
    // No events are run in between, so the refusal has to be reported from within connect()
    // itself.
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].first, 500);
}

TEST_F(TxSocketTest, RemoteDropIsReportedAsAnUncleanClose) {
    socket.connect();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return opened == 1; }));
    server.dropConnection();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !closes.empty(); }));
    // 1000 is the WebSocket code for a normal closure, which a dropped connection must not be
    // taken for.
    EXPECT_NE(closes[0].first, 1000);
    EXPECT_FALSE(socket.isOpen());
}

}  // namespace
}  // namespace zelmo::ringlane
