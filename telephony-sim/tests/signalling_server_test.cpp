/*
 * Drives a signalling server through real loopback sockets and checks the frames, call records,
 * audio and HTTP call reports it produces. A test sends JSON-RPC frames through a raw WebSocket
 * client, pumps the event loop until enough frames or some condition has arrived, then reads the
 * server object directly. Frames reach the client only while the loop is pumped, so each wait has
 * to come before the checks that depend on it. The base fixture listens and accepts one token; the
 * derived ones add a media peer or an HTTP uploader. Sockets and call-report uploads share the
 * signalling port, while control commands have a port of their own.
 */
#include "telephony_sim/control_server.h"
#include "telephony_sim/signalling_server.h"
#include "telephony_sim/test_certificate.h"

#include "candidate_lines.h"
#include "raw_client.h"

#include "testing/await.h"
#include "testing/event_loop.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zelmo::telsim {
namespace {

// The fixed id lets a test recognise the reply, because the server repeats it. The two nullptr
// members become JSON null, so the login rests on the token alone.
Json login(const char* token) {
    return Json{{"id", "login-1"},
                {"jsonrpc", "2.0"},
                {"method", "login"},
                {"params", {{"login", nullptr}, {"login_token", token}, {"passwd", nullptr}, {"sessid", "s-1"}}}};
}

// googletest builds a new fixture for each test, so calls, reports and scripted statuses never
// carry over from one test to the next.
class SignallingServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test goes on to connect
        // to a port that was never opened.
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
    // The client's URL has no path before the question mark. The query must still come through
    // whole, at index 0 because this is the server's first connection.
    EXPECT_EQ(server.connectionQueries().value(0), QStringLiteral("voice_sdk_id=abc"));
}

TEST_F(SignallingServerTest, NormalRegistrationAnswersTheGatewayQuestionWithReged) {
    RawClient client(server.port());
    client.send(login("good"));
    // One login brings two frames: the reply carrying its id, then the ready notification. The
    // order is part of the check.
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(client.frames[0]["id"], "login-1");
    EXPECT_EQ(client.frames[1]["method"], "telnyx_rtc.clientReady");
    client.send(Json{{"id", "g-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.gatewayState"}, {"params", Json::object()}});
    ASSERT_TRUE(client.waitFor(3));
    EXPECT_EQ(client.frames[2]["id"], "g-1");
    EXPECT_EQ(client.frames[2]["result"]["params"]["state"], "REGED");
    // An upload has to repeat this id in its x-call-report-id header; the report tests below show
    // another value being refused.
    EXPECT_EQ(client.frames[2]["result"]["params"]["call_report_id"], "sim-call-report");
}

// No login is sent here, so the script runs for a connection that has not registered. Three frames
// go out, and the invite alone brings two back, ringing and answer.
TEST_F(SignallingServerTest, OutgoingCallRunsItsScriptAndKeepsARecord) {
    RawClient client(server.port());
    const std::string callId = "call-1";
    // A candidate may overtake its invite.
    client.send(Json{{"id", "c-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.candidate"},
                     {"params", {{"dialogParams", {{"callID", callId}}}, {"candidate", "candidate:1"}}}});
    client.send(Json{{"type", "debug_report_start"}, {"debug_report_id", "d-1"}});
    // The state travels as Base64 of a JSON object. The server has to decode it to put cc-9 into
    // the record's clientCallId.
    const std::string state = QByteArray(R"({"client_call_id":"cc-9"})").toBase64().toStdString();
    client.send(Json{{"id", "i-1"}, {"jsonrpc", "2.0"}, {"method", "telnyx_rtc.invite"},
                     {"params", {{"dialogParams", {{"callID", callId}, {"clientState", state},
                                                    {"destination_number", "+15550001"}}},
                                 {"sdp", "offer"}}}});
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(client.frames[0]["method"], "telnyx_rtc.ringing");
    EXPECT_EQ(client.frames[1]["method"], "telnyx_rtc.answer");
    EXPECT_EQ(client.frames[1]["params"]["sdp"], CallScript().sdp.toStdString());
    EXPECT_EQ(server.callMedia(QString::fromStdString(callId)), nullptr);  // no media unless asked for

    const SimCallRecord& record = server.calls().at(QString::fromStdString(callId));
    EXPECT_EQ(record.clientCallId, QStringLiteral("cc-9"));
    EXPECT_EQ(record.destinationNumber, QStringLiteral("+15550001"));
    // The candidate was sent before the invite, so a count of 1 shows that it was kept for the
    // call and not dropped as belonging to an unknown one.
    EXPECT_EQ(record.candidates.size(), 1u);

    server.hangUp(QString::fromStdString(callId));
    ASSERT_TRUE(client.waitFor(3));
    // The bye is a request the server makes itself, so its id is the server's own number and not
    // one of the string ids sent above.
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
    // Sends one control command and returns its JSON answer. Parsing runs with exceptions off, so
    // an empty or non-JSON body yields a discarded value instead of throwing, which matters for
    // the commands whose answer is ignored below.
    const auto call = [&](const QString& path, bool post, const QByteArray& body = {}) {
        const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        QNetworkReply* reply = post ? http.post(request, body) : http.get(request);
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        // The deletion waits until the event loop runs again, so the body can still be read on the
        // next line.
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

    call(QStringLiteral("/media/on"), true);
    const QString withMedia =
        QString::fromStdString(call(QStringLiteral("/inbound_media/+15550101"), true)["callID"].get<std::string>());
    // An invite with media goes out once its offer is ready, so the command's answer may be back
    // before the frame; hence the wait before frames[1] is read.
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_TRUE(client.frames[1]["params"]["sdp"].get<std::string>().find("a=candidate:") != std::string::npos);
    call(QStringLiteral("/silence/") + withMedia, true);
    const Json media = call(QStringLiteral("/media/") + withMedia, false);
    EXPECT_EQ(media["silent"], true);
    EXPECT_EQ(media["closed"], false);
    EXPECT_TRUE(media["last_rms_db"].is_null());  // nothing received yet
    call(QStringLiteral("/close_media/") + withMedia, true);
    EXPECT_TRUE(server.callMedia(withMedia)->isClosed());

    call(QStringLiteral("/call_report_statuses"), true, "[404]");
    // The upload goes to the signalling port, not the control port. Scripting 404 affects the
    // answer only: the report is still stored, and the list shows it together with that status.
    QNetworkRequest upload(QUrl(QStringLiteral("http://127.0.0.1:%1/call_report").arg(server.port())));
    upload.setRawHeader("Content-Type", "application/json");
    upload.setRawHeader("x-call-report-id", "sim-call-report");
    upload.setRawHeader("x-call-id", "c-1");
    QNetworkReply* reply = http.post(upload, R"({"summary":{"callId":"c-1"},"stats":[]})");
    ASSERT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
    reply->deleteLater();
    const Json reports = call(QStringLiteral("/call_reports"), false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["status"], 404);
    EXPECT_EQ(reports[0]["call_id"], "c-1");
    EXPECT_EQ(reports[0]["body"]["summary"]["callId"], "c-1");
}

// A fresh UUID for each frame keeps the ids within a test distinct.
Json verto(const char* method, Json params) {
    return Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                {"jsonrpc", "2.0"},
                {"method", method},
                {"params", std::move(params)}};
}

// The section fields are fixed at 0, so this suits candidates that belong to the first media
// section of the offer.
Json candidateFrame(const std::string& callId, const QString& candidate) {
    return verto("telnyx_rtc.candidate", Json{{"dialogParams", {{"callID", callId}}},
                                              {"candidate", candidate.toStdString()},
                                              {"sdpMid", "0"},
                                              {"sdpMLineIndex", 0}});
}

// Eight seconds is the upper limit for connecting and decoding enough audio; the wait ends as soon
// as the tone is recognised.
bool hears(const SimMediaPeer& peer) {
    return testing::pumpUntil([&] { return peer.heardTone(); }, 8000);
}

// The client's side of the audio is played by a second stand-in peer behind a raw socket.
class MediaCalls : public SignallingServerTest {
protected:
    // The base set-up has to be called by hand, since this override replaces it; without it the
    // server would neither listen nor know its token. Media is off unless enabled, as the scripted
    // call above shows with its null peer.
    void SetUp() override {
        SignallingServerTest::SetUp();
        server.setMediaEnabled(true);
    }
    SimMediaPeer clientMedia{880.0};
};

// The client trickles (one candidate even overtakes the invite) and the stand-in's answer is applied
// without its candidates, so audio flows only if the trickled ones reached the stand-in's peer.
TEST_F(MediaCalls, OutgoingCallIsAnsweredWithEveryCandidateAndCarriesAudio) {
    RawClient client(server.port());
    const std::string callId = "call-m1";
    QStringList candidates;
    // The offer loses its candidate lines, which are collected in the list instead. An empty list
    // would make takeFirst invalid and leave nothing to trickle, hence the check that follows.
    const QString offer = withoutCandidates(testing::await(clientMedia.offer()), &candidates);
    ASSERT_FALSE(candidates.isEmpty());
    // takeFirst also removes the candidate from the list, so the loop after the invite sends the
    // remaining ones and none twice.
    client.send(candidateFrame(callId, candidates.takeFirst()));
    QElapsedTimer answerTime;
    answerTime.start();
    client.send(verto("telnyx_rtc.invite", Json{{"dialogParams", {{"callID", callId}}}, {"sdp", offer.toStdString()}}));
    for (const QString& candidate : candidates) {
        client.send(candidateFrame(callId, candidate));
    }
    client.send(verto("telnyx_rtc.endOfCandidates", Json{{"dialogParams", {{"callID", callId}}}}));

    // The search goes by method, so the ringing frame that precedes the answer does not get in the
    // way; its place is checked separately through frames[0].
    const std::optional<Json> answer = client.waitForMethod("telnyx_rtc.answer");
    ASSERT_TRUE(answer);
    RecordProperty("answer_ms", static_cast<int>(answerTime.elapsed()));
    EXPECT_EQ(client.frames[0]["method"], "telnyx_rtc.ringing");
    const QString answerSdp = QString::fromStdString((*answer)["params"]["sdp"].get<std::string>());
    EXPECT_TRUE(answerSdp.contains(QLatin1String("a=candidate:")));
    clientMedia.acceptAnswer(withoutCandidates(answerSdp));

    const QString id = QString::fromStdString(callId);
    SimMediaPeer* media = server.callMedia(id);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(hears(*media));
    EXPECT_TRUE(hears(clientMedia));

    server.silence(id);
    // The stream keeps its connection when silenced, so the proof is a falling level: the client's
    // last measured window has to drop below -60 dB within five seconds.
    EXPECT_TRUE(testing::pumpUntil([&] { return clientMedia.lastRmsDb() < -60.0; }, 5000));
    // The bye names its call under callId, while the other frames here use callID. The peer
    // closing below shows that the server finds the call by this spelling too.
    client.send(verto("telnyx_rtc.bye", Json{{"cause", "NORMAL_CLEARING"}, {"causeCode", 16},
                                             {"dialogParams", {{"callId", callId}}}}));
    EXPECT_TRUE(testing::pumpUntil([&] { return media->isClosed(); }));
}

TEST_F(MediaCalls, InboundCallOffersEveryCandidateAndTakesTheClientsAnswer) {
    RawClient client(server.port());
    // The call id is returned at once, while the offer is still being prepared; the invite follows
    // later under the same id.
    const QString callId = server.placeInboundCallWithMedia(QStringLiteral("+15550100"));
    const std::optional<Json> invite = client.waitForMethod("telnyx_rtc.invite");
    ASSERT_TRUE(invite);
    EXPECT_EQ((*invite)["params"]["callID"], callId.toStdString());
    const QString offer = QString::fromStdString((*invite)["params"]["sdp"].get<std::string>());
    EXPECT_TRUE(offer.contains(QLatin1String("a=candidate:")));

    // This answer keeps its candidates in the description, so nothing has to be trickled for the
    // inbound direction.
    const QString answer = testing::await(clientMedia.answer(offer));
    client.send(verto("telnyx_rtc.answer", Json{{"dialogParams", {{"callID", callId.toStdString()}}},
                                                {"sdp", answer.toStdString()}}));
    SimMediaPeer* media = server.callMedia(callId);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(hears(*media));
    EXPECT_TRUE(hears(clientMedia));

    server.hangUp(callId);
    // No event loop runs between the hang-up and this check, so the peer must be closed by the
    // time hangUp returns. The bye needs the loop and is waited for.
    EXPECT_TRUE(media->isClosed());
    EXPECT_TRUE(client.waitForMethod("telnyx_rtc.bye"));
}

TEST_F(MediaCalls, HangingUpBeforeTheOfferIsReadySendsNoInvite) {
    RawClient client(server.port());
    const QString callId = server.placeInboundCallWithMedia(QStringLiteral("+15550100"));
    // Nothing is pumped between placing the call and ending it, so the hang-up comes before the
    // invite can have gone out.
    server.hangUp(callId);
    ASSERT_TRUE(client.waitFor(1));
    // The condition never holds, so this pumps for the full 300 ms and gives a late invite time to
    // show up. The frame count must still be 1 afterwards.
    testing::pumpUntil([] { return false; }, 300);
    ASSERT_EQ(client.frames.size(), 1u);
    EXPECT_EQ(client.frames[0]["method"], "telnyx_rtc.bye");
}

// Uploads a report the way the client does; each field can be spoilt by a case.
struct Upload {
    QString path = QStringLiteral("/call_report");
    QByteArray contentType = "application/json";
    QByteArray reportId = "sim-call-report";
    // Has to match summary.callId in the default body, because the server refuses an upload in
    // which the two differ.
    QByteArray callId = "call-1";
    QByteArray voiceSdkId;
    QByteArray body = R"({"summary":{"callId":"call-1","direction":"outbound"},"stats":[]})";
};

class CallReports : public SignallingServerTest {
protected:
    // Returns the HTTP status, or 0 when no HTTP answer came at all, because converting the
    // missing attribute yields 0. The https case below relies on that.
    int upload(const Upload& upload, const QString& scheme = QStringLiteral("http")) {
        QNetworkRequest request(QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(server.port()).arg(upload.path)));
        request.setRawHeader("Content-Type", upload.contentType);
        for (const auto& [name, value] : {std::pair{"x-call-report-id", upload.reportId},
                                          std::pair{"x-call-id", upload.callId},
                                          std::pair{"x-voice-sdk-id", upload.voiceSdkId}}) {
            // An empty field leaves its header out entirely, so a case that clears one tests a
            // missing header and not an empty one.
            if (!value.isEmpty()) {
                request.setRawHeader(name, value);
            }
        }
        QNetworkReply* reply = http.post(request, upload.body);
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QNetworkAccessManager http;
};

TEST_F(CallReports, RecordsEachUploadAndAnswersTheScriptedStatuses) {
    // The statuses are used up in order, one for each accepted upload: 404, then 500. The third
    // upload finds the script empty and gets the default 200.
    server.scriptCallReportStatuses({404, 500});
    Upload first;
    first.contentType = "application/json; charset=utf-8";
    Upload segment;
    segment.voiceSdkId = "sdk-7";
    segment.body = R"({"summary":{"callId":"call-1"},"stats":[{"intervalStartUtc":"x"}],"segment":0})";

    EXPECT_EQ(upload(first), 404);
    EXPECT_EQ(upload(segment), 500);
    EXPECT_EQ(upload(first), 200);

    const auto& reports = server.callReports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].callReportId, QStringLiteral("sim-call-report"));
    EXPECT_EQ(reports[0].callId, QStringLiteral("call-1"));
    EXPECT_EQ(reports[0].voiceSdkId, std::nullopt);
    EXPECT_EQ(reports[0].segment, std::nullopt);
    EXPECT_EQ(reports[0].json["summary"]["direction"], "outbound");
    EXPECT_EQ(reports[1].voiceSdkId, QStringLiteral("sdk-7"));
    // Segment 0 must stay distinct from a report without a segment, which reads as nullopt above.
    EXPECT_EQ(reports[1].segment, 0);
    // The body is compared byte for byte, so the server has to keep the raw upload beside the
    // parsed JSON.
    EXPECT_EQ(reports[1].body, segment.body);
    EXPECT_EQ(reports[2].status, 200);
}

TEST_F(CallReports, RefusesMalformedUploadsWithoutSpendingTheScript) {
    // Each case spoils one field of an otherwise valid upload, so a 400 can be traced to that
    // field alone.
    const std::vector<std::pair<const char*, std::function<void(Upload&)>>> cases = {
        {"query", [](Upload& u) { u.path += QStringLiteral("?x=1"); }},
        {"content type", [](Upload& u) { u.contentType = "text/plain"; }},
        {"no report id", [](Upload& u) { u.reportId.clear(); }},
        {"unknown report id", [](Upload& u) { u.reportId = "someone-else"; }},
        {"no call id", [](Upload& u) { u.callId.clear(); }},
        {"call id differs from the summary", [](Upload& u) { u.callId = "call-2"; }},
        {"not JSON", [](Upload& u) { u.body = "summary"; }},
        {"no stats", [](Upload& u) { u.body = R"({"summary":{"callId":"call-1"}})"; }},
    };
    server.scriptCallReportStatuses({500});
    for (const auto& [name, spoil] : cases) {
        Upload bad;
        spoil(bad);
        EXPECT_EQ(upload(bad), 400) << name;
        // A refused upload is recorded as well, with the reason in its problem field.
        EXPECT_FALSE(server.callReports().back().problem.isEmpty()) << name;
    }
    // The 500 scripted before the eight refusals is still waiting, which proves that none of them
    // used it up.
    EXPECT_EQ(upload(Upload{}), 500);
    EXPECT_EQ(upload(Upload{}, QStringLiteral("https")), 0);  // plain port: no TLS
}

// Over TLS the client derives "https://host:port/call_report" from its "wss://host:port" socket.
TEST(SecureSignallingPort, ServesTheSocketAndTheCallReports) {
    const auto certificate = TestCertificate::generate();
    if (!certificate) {
        GTEST_SKIP() << "the openssl tool is not available";
    }
    SignallingServer server(certificate->serverConfiguration());
    ASSERT_TRUE(server.listen());
    QWebSocket socket;
    // The configuration has to be set before open, since the handshake uses it to accept the
    // generated certificate.
    socket.setSslConfiguration(certificate->trustingClientConfiguration());
    socket.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/?voice_sdk_id=v").arg(server.port())));
    // Waits on the server's count, so the socket has been accepted over TLS on the server's side
    // and not merely opened by the client.
    EXPECT_TRUE(testing::pumpUntil([&] { return server.connectionCount() == 1; }));

    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/call_report").arg(server.port())));
    request.setSslConfiguration(certificate->trustingClientConfiguration());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("x-call-report-id", "sim-call-report");
    request.setRawHeader("x-call-id", "call-1");
    QNetworkReply* reply = http.post(request, Upload{}.body);
    ASSERT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
    reply->deleteLater();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << reply->errorString().toStdString();
    EXPECT_EQ(server.callReports().size(), 1u);
}

}  // namespace
}  // namespace zelmo::telsim
