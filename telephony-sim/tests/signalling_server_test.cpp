#include "telephony_sim/control_server.h"
#include "telephony_sim/signalling_server.h"

#include "testing/event_loop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace zelmo::telsim {
namespace {

// A bare WebSocket peer, so the stand-in is checked without the client under test.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { frames.push_back(Json::parse(text.toStdString())); });
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/?voice_sdk_id=abc").arg(port)));
        EXPECT_TRUE(testing::pumpUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const Json& frame) { m_socket.sendTextMessage(QString::fromStdString(frame.dump())); }
    bool waitFor(std::size_t count) {
        return testing::pumpUntil([&] { return frames.size() >= count; });
    }
    std::vector<Json> frames;

private:
    QWebSocket m_socket;
};

Json login(const char* token) {
    return Json{{"id", "login-1"},
                {"jsonrpc", "2.0"},
                {"method", "login"},
                {"params", {{"login", nullptr}, {"login_token", token}, {"passwd", nullptr}, {"sessid", "s-1"}}}};
}

class SignallingServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.acceptToken(QStringLiteral("good"));
    }
    SignallingServer server;
};

TEST_F(SignallingServerTest, RefusesUnknownTokenWithAnAuthenticationError) {
    RawClient client(server.port());
    client.send(login("bad"));
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.frames[0]["error"]["message"], "Authentication required");
    EXPECT_EQ(client.frames[0]["id"], "login-1");
    EXPECT_EQ(server.connectionQueries().value(0), QStringLiteral("voice_sdk_id=abc"));
}

TEST_F(SignallingServerTest, NormalRegistrationAnswersTheGatewayQuestionWithReged) {
    RawClient client(server.port());
    client.send(login("good"));
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(client.frames[0]["id"], "login-1");
    EXPECT_EQ(client.frames[1]["method"], "telnyx_rtc.clientReady");
    client.send(Json{{"id", "g-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.gatewayState"}, {"params", Json::object()}});
    ASSERT_TRUE(client.waitFor(3));
    EXPECT_EQ(client.frames[2]["id"], "g-1");
    EXPECT_EQ(client.frames[2]["result"]["params"]["state"], "REGED");
    EXPECT_EQ(client.frames[2]["result"]["params"]["call_report_id"], "sim-call-report");
}

TEST_F(SignallingServerTest, OutgoingCallRunsItsScriptAndKeepsARecord) {
    RawClient client(server.port());
    const std::string callId = "call-1";
    // A candidate may overtake its invite.
    client.send(Json{{"id", "c-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.candidate"},
                     {"params", {{"dialogParams", {{"callID", callId}}}, {"candidate", "candidate:1"}}}});
    client.send(Json{{"type", "debug_report_start"}, {"debug_report_id", "d-1"}});
    const std::string state = QByteArray(R"({"client_call_id":"cc-9"})").toBase64().toStdString();
    client.send(Json{{"id", "i-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.invite"},
                     {"params", {{"dialogParams", {{"callID", callId}, {"clientState", state},
                                                    {"destination_number", "+15550001"}}},
                                 {"sdp", "offer"}}}});
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(client.frames[0]["method"], "telnyx_rtc.ringing");
    EXPECT_EQ(client.frames[1]["method"], "telnyx_rtc.answer");
    EXPECT_TRUE(client.frames[1]["params"].contains("sdp"));

    const SimCallRecord& record = server.calls().at(QString::fromStdString(callId));
    EXPECT_EQ(record.clientCallId, QStringLiteral("cc-9"));
    EXPECT_EQ(record.destinationNumber, QStringLiteral("+15550001"));
    EXPECT_EQ(record.candidates.size(), 1u);

    server.hangUp(QString::fromStdString(callId));
    ASSERT_TRUE(client.waitFor(3));
    EXPECT_TRUE(client.frames[2]["id"].is_number_integer());
    EXPECT_EQ(client.frames[2]["params"]["causeCode"], 16);
    EXPECT_EQ(server.received().size(), 3u);  // the debug frame is recorded and never answered
}

TEST_F(SignallingServerTest, ControlPortDrivesTheStandIn) {
    ControlServer control(server);
    const quint16 port = control.listen();
    ASSERT_NE(port, 0);
    RawClient client(server.port());
    QNetworkAccessManager http;
    const auto call = [&](const QString& path, bool post) {
        const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        QNetworkReply* reply = post ? http.post(request, QByteArray()) : http.get(request);
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        return Json::parse(reply->readAll().toStdString(), nullptr, false);
    };

    const Json placed = call(QStringLiteral("/inbound/+15550100"), true);
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.frames[0]["method"], "telnyx_rtc.invite");
    EXPECT_EQ(client.frames[0]["params"]["callID"], placed["callID"]);
    EXPECT_EQ(client.frames[0]["params"]["caller_id_number"], "+15550100");

    const Json state = call(QStringLiteral("/state"), false);
    EXPECT_EQ(state["connections"], 1);
    EXPECT_EQ(state["calls"][0]["callID"], placed["callID"]);
}

}  // namespace
}  // namespace zelmo::telsim
