#include "client_fixture.h"

#include <QRandomGenerator>

namespace zelmo::ringlane::testing {
namespace {

using FrameFuzz = ClientFixture;

// The session must shrug off anything the server sends: each bad frame is dropped with one log line,
// nothing reaches the application, and the next ping is still answered.
TEST_F(FrameFuzz, MalformedFramesAreDroppedAndTheSessionStaysUp) {
    connect();
    ASSERT_TRUE(waitForReady());
    const int eventsBefore = static_cast<int>(events.size());
    logs.clear();

    const std::string invite =
        R"({"jsonrpc":"2.0","id":5,"method":"telnyx_rtc.invite","params":{"callID":"c","sdp":"v=0","caller_id_number":"+1"}})";
    std::vector<QString> bad{
        QStringLiteral("{"),
        QStringLiteral("[]"),
        QStringLiteral("42"),
        QStringLiteral("\"text\""),
        QStringLiteral("null"),
        QStringLiteral("not json at all"),
        QString::fromStdString(invite.substr(0, invite.size() / 2)),
        QStringLiteral(R"({"method":"telnyx_rtc.invite","params":{"callID":12}})"),
        QStringLiteral(R"({"method":"telnyx_rtc.ping","params":"x"})"),
        QStringLiteral(R"({"method":["telnyx_rtc.ping"]})"),
        QStringLiteral(R"({"id":7,"result":{"params":{"state":"REGED"}}})"),
        QStringLiteral(R"({"id":"x","result":{"params":{"state":5}}})"),
        QStringLiteral(R"({"id":"x","error":"boom"})"),
        QStringLiteral(R"({"id":"x","error":{"code":1.5}})"),
        QString(2 * 1024 * 1024, u'a'),
        QStringLiteral("[").repeated(200000) + QStringLiteral("]").repeated(200000),
        QStringLiteral(R"({"method":"ai_conversation","params":{"item":{"content":[1]}}})"),
    };
    for (const QString& frame : bad) {
        server.sendText(frame);
    }
    server.sendPing(Json("alive-1"));
    ASSERT_TRUE(waitFor([&] { return !server.replies().empty(); }, 10000));
    EXPECT_EQ(server.replies().back()["id"], "alive-1");
    EXPECT_EQ(logLinesContaining(QStringLiteral("Dropped")), static_cast<int>(bad.size()));

    // Random truncations and byte flips of a valid request: whatever parses is handled, the rest is
    // dropped, and the session carries on.
    QRandomGenerator random(20261214);
    for (int i = 0; i < 300; ++i) {
        std::string mutated = invite.substr(0, random.bounded(static_cast<int>(invite.size()) + 1));
        if (!mutated.empty() && random.bounded(2) == 0) {
            mutated[random.bounded(static_cast<int>(mutated.size()))] = static_cast<char>(random.bounded(32, 127));
        }
        server.sendText(QString::fromStdString(mutated));
    }
    server.sendPing(Json("alive-2"));
    ASSERT_TRUE(waitFor([&] { return server.replies().back()["id"] == "alive-2"; }, 10000));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);
    // A mutation may still read as the invite it came from; nothing else reaches the application.
    for (auto event = events.begin() + eventsBefore; event != events.end(); ++event) {
        EXPECT_EQ(event->socketMethod, QStringLiteral("telnyx_rtc.invite"));
    }
    for (const TelnyxSocketError& error : errors) {
        EXPECT_EQ(error.code, 404);  // a mutated frame may still read as a request about an unknown call
    }
}

}  // namespace
}  // namespace zelmo::ringlane::testing
