#include "telephony_sim/control_server.h"
#include "telephony_sim/provider/demo_account.h"
#include "telephony_sim/telephony_stand_in.h"

#include "fake_gateway.h"
#include "raw_client.h"

#include "base/manual_clock.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace zelmo::telsim {
namespace {

// The whole key and its last four characters are searched for in the logs below, so those
// characters should not occur there by chance.
const QByteArray kApiKey = "KEY0123456789abcdefWXYZ";
const QString kAgentDid = QStringLiteral("+12125550111");

// Status 0 means that no HTTP answer arrived. The json member is a discarded value when request()
// could not parse the body, and null when the reply came from fetch(), which does not parse.
struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    Json json;
};

Json verto(const char* method, Json params) {
    return Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                {"jsonrpc", "2.0"},
                {"method", method},
                {"params", std::move(params)}};
}

// A new sessid for each login, so two connections using the same token still present different
// sessions.
Json login(const QString& token) {
    return verto("login", Json{{"login", nullptr},
                               {"login_token", token.toStdString()},
                               {"passwd", nullptr},
                               {"sessid", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}});
}

// The call's webhook events have to hand this text back unchanged, which the outgoing-call test
// checks on call.answered.
const std::string kClientState = QByteArray(R"({"client_call_id":"cc-1"})").toBase64().toStdString();

// The SDP is a plain word, which suffices because these calls run without media. The destination
// number selects the script that the far end plays.
Json invite(const std::string& callId, const QString& destination) {
    return verto("telnyx_rtc.invite", Json{{"dialogParams",
                                            {{"callID", callId},
                                             {"caller_id_number", "+12125550100"},
                                             {"clientState", kClientState},
                                             {"destination_number", destination.toStdString()}}},
                                           {"sdp", "offer"}});
}

// A call to the agent's DID with the canned SDP.
SignallingServer::InboundCall toAgent(const char* from, const char* credential = "") {
    // The members are filled by position, so a change in the order of InboundCall's fields has to
    // be followed here.
    return {QString::fromLatin1(from), kAgentDid, QString::fromLatin1(credential), false, CallScript().sdp};
}

// The call is named under callId here, whereas the invite and answer frames use callID.
Json bye(const std::string& callId) {
    return verto("telnyx_rtc.bye", Json{{"cause", "NORMAL_CLEARING"}, {"causeCode", 16}, {"dialogParams", {{"callId", callId}}}});
}

// The stand-in as the program runs it (demo account, webhooks to a fake gateway) on a manual clock.
// `timeline` interleaves the gateway's deliveries ("event call.ringing") and the frames the clients
// received ("frame telnyx_rtc.ringing"), in the order they happened.
class TelephonyStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_secrets.isValid());
        for (const auto& [name, value] : {std::pair{"TELNYX_API_KEY", kApiKey}, std::pair{"TELNYX_WEBHOOK_KEY", QByteArray("whsec-1")}}) {
            QFile file(QDir(m_secrets.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(value);
        }
        ProviderApi::Options options;
        options.secretsDir = m_secrets.path();
        standIn = std::make_unique<TelephonyStandIn>(options, clock);
        ASSERT_TRUE(installDemoAccount(standIn->provider().account()));
        ASSERT_NE(standIn->provider().listen(), 0);
        ASSERT_TRUE(standIn->signalling().listen());
        // The target is a callable that asks the gateway for its address, not an address fixed at
        // this point.
        standIn->provider().webhooks().setTarget([this] { return gateway.url(); });
        // Events and timeline are filled in the same callback, in the order the gateway receives
        // the deliveries. That can differ from the order of sending when several are under way at
        // once.
        gateway.onDelivery = [this](const FakeGateway::Delivery& delivery) {
            const Json body = Json::parse(delivery.body.toStdString());
            events.push_back(body["data"]);
            timeline.push_back("event " + body["data"]["event_type"].get<std::string>());
        };
    }

    // To the provider API with its key, or to another loopback port without.
    Reply request(const QByteArray& method, const QString& path, const QByteArray& body = {}, quint16 port = 0) {
        // Port 0 selects the provider API and, a few lines down, the key. Passing the provider's
        // own port explicitly therefore reaches the same API without a key, which the recordings
        // test uses to provoke a 401.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : standIn->provider().port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (port == 0) {
            request.setRawHeader("Authorization", "Bearer " + kApiKey);
        }
        // The verb is passed as text, so one helper serves GET, POST and PATCH alike.
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        // Deletion is deferred to the next run of the event loop, so the status, header and body
        // can still be read below.
        reply->deleteLater();
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll(), nullptr};
        // Exceptions are off, since some answers are plain text or empty. A minted token, for
        // example, gives a discarded value here and is read from the body instead.
        result.json = Json::parse(result.body.begin(), result.body.end(), nullptr, false);
        return result;
    }

    // An absolute URL, without the API key (as a download link is fetched).
    Reply fetch(const QString& url) {
        QNetworkReply* reply = m_network.get(QNetworkRequest(QUrl(url)));
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        return Reply{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll(), nullptr};
    }

    QString mint(const QString& credential) {
        // The token is the whole response body as plain text, not a member of a JSON object.
        const Reply minted = request("POST", QStringLiteral("/v2/telephony_credentials/%1/token").arg(credential));
        EXPECT_EQ(minted.status, 201) << minted.body.toStdString();
        return QString::fromUtf8(minted.body);
    }

    // A client logged in with a fresh token of `credential`.
    std::unique_ptr<RawClient> connect(const QString& credential) {
        // Returns after the login reply has arrived and been checked, so a test can place a call
        // to this client straight away.
        auto client = std::make_unique<RawClient>(standIn->signalling().port());
        client->send(login(mint(credential)));
        EXPECT_TRUE(client->waitFor(1));
        EXPECT_TRUE(client->frames[0].contains("result")) << client->frames[0].dump();
        // Installed after the login reply, which therefore stays out of the timeline. The callback
        // holds a pointer to the fixture, so the client must not outlive the test.
        client->onFrame = [this](const Json& frame) { timeline.push_back("frame " + frame.value("method", std::string())); };
        return client;
    }

    // The error message of a login with `token` on a new connection; empty when it logged in.
    std::string loginError(const QString& token) {
        // Each attempt opens its own connection, so an earlier login cannot influence the result.
        // The connection closes again when the function returns.
        RawClient client(standIn->signalling().port());
        client.send(login(token));
        EXPECT_TRUE(client.waitFor(1));
        return client.frames[0].contains("error") ? client.frames[0]["error"]["message"].get<std::string>() : "";
    }

    // Moves the clock once the call's script waits on it.
    void advanceWhenWaiting(int ms) {
        // A timer that is started after the clock has moved would count from the later time and
        // not fire. Waiting for a pending timer first makes sure that the advance applies to it.
        ASSERT_TRUE(testing::pumpUntil([this] { return clock.pendingTimers() > 0; }));
        clock.advance(std::chrono::milliseconds(ms));
    }

    // The payload of the first event of `type` received (of the call `controlId` when given).
    Json eventOf(const std::string& type, const QString& controlId = {}) const {
        // Searches in order of arrival and returns null when nothing matches. Once a test has more
        // than one call, the control id is needed to avoid getting an earlier call's event of the
        // same type.
        for (const Json& event : events) {
            if (event["event_type"] == type && (controlId.isEmpty() || event["payload"]["call_control_id"] == controlId.toStdString())) {
                return event["payload"];
            }
        }
        return nullptr;
    }

    bool hasEvent(const std::string& type, const QString& controlId = {}) const { return !eventOf(type, controlId).is_null(); }

    ManualClock clock;
    FakeGateway gateway;
    std::unique_ptr<TelephonyStandIn> standIn;
    std::vector<Json> events;
    std::vector<std::string> timeline;

private:
    QTemporaryDir m_secrets;
    QNetworkAccessManager m_network;
};

TEST_F(TelephonyStandInTest, MintedTokensLogInUntilTheyExpire) {
    // A lifetime of 121 seconds lets the test stand one second before the expiry and then exactly
    // on it.
    ASSERT_EQ(request("PATCH", QStringLiteral("/provider/account"), R"({"token_ttl_seconds":121})").status, 200);
    const Reply minted = request("POST", QStringLiteral("/v2/telephony_credentials/cred-agent/token"), "{}");
    EXPECT_EQ(minted.status, 201);
    EXPECT_TRUE(minted.contentType.startsWith("text/plain"));
    // The token has the three dot-separated parts of a JWT. The middle one is Base64url-encoded
    // JSON and can be read without the key.
    const QList<QByteArray> parts = minted.body.split('.');
    ASSERT_EQ(parts.size(), 3);
    const QByteArray payloadText = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    const Json payload = Json::parse(payloadText.toStdString());
    EXPECT_EQ(payload["sub"], "cred-agent");
    EXPECT_EQ(payload["iat"], clock.now().toSecsSinceEpoch());
    EXPECT_EQ(payload["exp"].get<qint64>() - payload["iat"].get<qint64>(), 121);
    EXPECT_FALSE(payload["jti"].get<std::string>().empty());

    const QString token = QString::fromUtf8(minted.body);
    // Header and payload are the genuine ones and only the signature is replaced, so a refusal
    // shows that the signature is really verified.
    const QString forged = QString::fromUtf8(parts[0] + '.' + parts[1] + '.' + QByteArray("c2lnbmF0dXJl"));
    EXPECT_EQ(loginError(token), "");
    EXPECT_EQ(loginError(forged), "Authentication required");
    EXPECT_EQ(loginError(QStringLiteral("token-nobody-minted")), "Authentication required");
    // At 120 of 121 seconds the token still logs in. One second later the clock equals exp and the
    // login is refused, so exp itself no longer counts as valid.
    clock.advance(std::chrono::seconds(120));
    EXPECT_EQ(loginError(token), "");
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(loginError(token), "Authentication required");

    // Only active credentials of the account get tokens.
    request("PATCH", QStringLiteral("/provider/account"), R"({"credentials":{"cred-member":{"revoked":true}}})");
    // The first credential has just been revoked and the second is not in the account. Both get
    // the same 404 and code, so the answer does not tell them apart.
    for (const char* credential : {"cred-member", "cred-nobody"}) {
        const Reply refused = request("POST", QStringLiteral("/v2/telephony_credentials/%1/token").arg(QLatin1String(credential)));
        EXPECT_EQ(refused.status, 404) << credential;
        EXPECT_EQ(refused.json["errors"][0]["code"], "10005") << credential;
    }

    // The records show which credential got a token, never the token.
    const QByteArray state = QByteArray::fromStdString(request("GET", QStringLiteral("/provider/state")).json.dump());
    EXPECT_FALSE(state.contains(minted.body));
    EXPECT_FALSE(state.contains(parts[2]));
    EXPECT_TRUE(state.contains("cred-agent"));
}

TEST_F(TelephonyStandInTest, HangupEndsALiveLegOnceAfterItsEvent) {
    auto client = connect(QStringLiteral("cred-agent"));
    SignallingServer& signalling = standIn->signalling();
    const QString callId = signalling.placeInbound(toAgent("+12125550101", "cred-agent"));
    const std::optional<Json> offered = client->waitForMethod("telnyx_rtc.invite");
    ASSERT_TRUE(offered);
    const Json& params = (*offered)["params"];
    // The record is held by reference and its ids are compared with the invite: the control, leg
    // and session ids must be the same on both sides.
    const SimCallRecord& call = signalling.calls().at(callId);
    EXPECT_EQ(params["telnyx_call_control_id"], call.callControlId.toStdString());
    EXPECT_EQ(params["telnyx_leg_id"], call.legId.toStdString());
    EXPECT_EQ(params["telnyx_session_id"], call.sessionId.toStdString());
    EXPECT_EQ(params["callee_id_number"], kAgentDid.toStdString());
    EXPECT_EQ(params["caller_id_number"], "+12125550101");

    // The next hang-ups of any call fail, after those scripted for this one.
    const QString path = QStringLiteral("/v2/calls/%1/actions/hangup").arg(call.callControlId);
    request("POST", QStringLiteral("/provider/failures"), R"({"path":"/v2/calls/:id/actions/hangup","status":502})");
    request("POST", QStringLiteral("/provider/failures"),
            QByteArray::fromStdString(Json{{"path", path.toStdString()}, {"count", 2}, {"status", 500}}.dump()));
    // The exact path wins over the pattern although it was scripted second. Its count of 2 gives
    // 500 and 500; the pattern, used once because it has no count, then gives 502, and the next
    // request reaches the call.
    for (const int status : {500, 500, 502}) {
        EXPECT_EQ(request("POST", path, "{}").status, status);
    }
    const Reply ended = request("POST", path, R"({"client_state":"eyJ4IjoxfQ=="})");
    EXPECT_EQ(ended.status, 200);
    EXPECT_EQ(ended.json, (Json{{"data", {{"result", "ok"}}}}));
    ASSERT_TRUE(client->waitForMethod("telnyx_rtc.bye"));
    // The complete timeline is compared. It shows that the three failed hang-ups sent neither an
    // event nor a frame, and that the event reaches the gateway before the client gets its bye.
    EXPECT_EQ(timeline, (std::vector<std::string>{"event call.initiated", "frame telnyx_rtc.invite", "event call.hangup",
                                                  "frame telnyx_rtc.bye"}));
    const Json hangup = eventOf("call.hangup");
    EXPECT_EQ(hangup["hangup_cause"], "normal_clearing");
    EXPECT_EQ(hangup["direction"], "incoming");
    EXPECT_EQ(hangup["to"], kAgentDid.toStdString());
    EXPECT_TRUE(hangup.contains("end_time"));

    // A call that has ended is still known and gives 422, whereas a control id that never existed
    // gives 404.
    const Reply refused = request("POST", path, "{}");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.json["errors"][0]["code"], "90018");
    EXPECT_EQ(refused.json["errors"][0]["title"], "Call has already ended");
    EXPECT_EQ(request("POST", QStringLiteral("/v2/calls/v3:nobody/actions/hangup"), "{}").status, 404);
}

TEST_F(TelephonyStandInTest, VoicemailTakesAnInboundLegWithoutABye) {
    auto client = connect(QStringLiteral("cred-agent"));
    SignallingServer& signalling = standIn->signalling();
    const QString callId = signalling.placeInbound(toAgent("+12125550108"));
    ASSERT_TRUE(client->waitForMethod("telnyx_rtc.invite"));
    const QString path = QStringLiteral("/v2/calls/%1/actions/transfer").arg(signalling.calls().at(callId).callControlId);

    // Voicemail is the transfer target these tests see accepted; a phone number is refused and
    // leaves the call where it was, so the next request can still move it.
    EXPECT_EQ(request("POST", path, R"({"to":"+12125550199"})").json["errors"][0]["code"], "10015");
    EXPECT_EQ(request("POST", path, R"({"to":"voicemail"})").status, 200);
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.voicemail"); }));
    EXPECT_EQ(eventOf("call.voicemail")["state"], "voicemail");

    // The app turns its own invite down; that reads as the end of a voicemail call, not a rejection.
    client->send(bye(callId.toStdString()));
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.hangup"); }));
    EXPECT_EQ(eventOf("call.hangup")["hangup_cause"], "normal_clearing");
    // The control id outlives the call, so a late transfer is told that the call has ended and not
    // that it is unknown.
    EXPECT_EQ(request("POST", path, R"({"to":"voicemail"})").json["errors"][0]["code"], "90018");
    // Checks the full timeline after the call is over, which covers both the transfer and the
    // client's own bye: neither may send a bye to the client.
    for (const std::string& line : timeline) {
        EXPECT_NE(line, "frame telnyx_rtc.bye");
    }

    // Only an incoming leg goes to voicemail.
    client->send(invite("out-1", QStringLiteral("+12125550103")));
    // Ringing means that the server has taken the invite in, so the record looked up on the next
    // line exists.
    ASSERT_TRUE(client->waitForMethod("telnyx_rtc.ringing"));
    const QString outbound = signalling.calls().at(QStringLiteral("out-1")).callControlId;
    EXPECT_EQ(request("POST", QStringLiteral("/v2/calls/%1/actions/transfer").arg(outbound), R"({"to":"voicemail"})").status, 422);
}

TEST_F(TelephonyStandInTest, OutgoingCallsPlayTheirDestinationsScript) {
    struct Case {
        // The members describe what the far end does: whether it rings, how long it takes to
        // answer or refuse, and what happens afterwards.
        const char* to;
        bool rings;
        // Counted on the manual clock from the moment the script starts waiting; 0 means that the
        // outcome comes without any timer.
        int outcomeMs;
        int causeCode;  // of the far end's bye; 0 when it answers
        const char* cause;
        int hangUpMs;  // the far end hangs up this long after answering; 0 never
    };
    // As an example, +12125550105 rings, answers after 1000 ms and hangs up 20000 ms later,
    // whereas +12125550102 is busy: no ringing, and a bye with cause 17 at once.
    const std::vector<Case> cases{
        {"+12125550101", true, 2000, 0, "", 0},
        {"+12125550102", false, 0, 17, "user_busy", 0},
        {"+12125550104", true, 1000, 21, "call_rejected", 0},
        {"+12125550105", true, 1000, 0, "", 20000},
        {"+12125550107", true, 1500, 0, "", 0},
        {"+12125550199", true, 1000, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Both lists are emptied because the cases share one fixture. Events left from the case
        // before would satisfy eventOf and break the comparison of the timeline.
        timeline.clear();
        events.clear();
        auto client = connect(QStringLiteral("cred-agent"));
        const std::string callId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        client->send(invite(callId, QString::fromLatin1(c.to)));
        // The expected timeline grows along the same branches as the call, so it ends up holding
        // exactly the steps this case should produce.
        std::vector<std::string> expected{"event call.initiated"};
        if (c.rings) {
            ASSERT_TRUE(client->waitForMethod("telnyx_rtc.ringing"));
            expected.insert(expected.end(), {"event call.ringing", "frame telnyx_rtc.ringing"});
        }
        const char* outcome = c.causeCode ? "telnyx_rtc.bye" : "telnyx_rtc.answer";
        if (c.outcomeMs > 0) {
            // Stops one millisecond short of the outcome, for example at 1999 of 2000, and pumps
            // briefly so that an early frame could arrive. The last millisecond is then added by
            // itself, which pins the delay exactly.
            advanceWhenWaiting(c.outcomeMs - 1);
            testing::pumpUntil([] { return false; }, 30);
            // The login reply is already in frames, so back() has an element even when the call
            // has produced nothing.
            EXPECT_FALSE(client->frames.back().value("method", std::string()) == outcome);
            clock.advance(std::chrono::milliseconds(1));
        }
        // An outcome of 0 ms skips the clock steps above and is simply waited for here.
        const std::optional<Json> ending = client->waitForMethod(outcome);
        ASSERT_TRUE(ending);
        if (c.causeCode) {
            EXPECT_EQ((*ending)["params"]["causeCode"], c.causeCode);
            EXPECT_EQ(eventOf("call.hangup")["hangup_cause"], c.cause);
            expected.insert(expected.end(), {"event call.hangup", "frame telnyx_rtc.bye"});
        } else {
            // An answered call has to carry the same ids in three places: the server's record, the
            // answer frame and the call.answered event.
            const SimCallRecord& call = standIn->signalling().calls().at(QString::fromStdString(callId));
            EXPECT_EQ((*ending)["params"]["telnyx_call_control_id"], call.callControlId.toStdString());
            EXPECT_EQ((*ending)["params"]["telnyx_leg_id"], call.legId.toStdString());
            const Json answered = eventOf("call.answered");
            EXPECT_EQ(answered["call_control_id"], call.callControlId.toStdString());
            EXPECT_EQ(answered["client_state"], kClientState);
            EXPECT_EQ(answered["direction"], "outgoing");
            EXPECT_EQ(answered["from"], "+12125550100");
            EXPECT_EQ(answered["to"], c.to);
            expected.insert(expected.end(), {"event call.answered", "frame telnyx_rtc.answer"});
        }
        if (c.hangUpMs) {
            advanceWhenWaiting(c.hangUpMs);
            ASSERT_TRUE(client->waitForMethod("telnyx_rtc.bye"));
            EXPECT_EQ(eventOf("call.hangup")["hangup_cause"], "normal_clearing");
            expected.insert(expected.end(), {"event call.hangup", "frame telnyx_rtc.bye"});
        }
        // Comparing the whole list also catches extra steps, such as a second ringing event or a
        // bye after an answer that should last.
        EXPECT_EQ(timeline, expected);
        // A timer left over would fire in a later case when the clock is advanced, so each script
        // has to end with none pending.
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(TelephonyStandInTest, ClientByeReadsAsCancelRejectionOrNormalClearing) {
    SignallingServer& signalling = standIn->signalling();
    struct Case {
        const char* name;
        // Brings a call to the state under test and returns its id. The bye itself is sent by the
        // loop, in the same way for the four cases.
        std::function<std::string(RawClient&)> callUp;  // gives the call id
        const char* cause;
    };
    // Returns a function to be run later with the client, so the parameters are captured by value;
    // references to them would be dangling by then.
    const auto outgoing = [this](const char* to, bool answered) {
        return [this, to, answered](RawClient& client) {
            client.send(invite("out-" + std::string(to), QString::fromLatin1(to)));
            EXPECT_TRUE(client.waitForMethod("telnyx_rtc.ringing"));
            if (answered) {
                // The answered case uses +12125550199, which picks up after 1000 ms in the table
                // above, so this advance is just enough.
                advanceWhenWaiting(1000);
                EXPECT_TRUE(client.waitForMethod("telnyx_rtc.answer"));
            }
            return "out-" + std::string(to);
        };
    };
    const auto incoming = [this, &signalling](bool answered) {
        return [this, &signalling, answered](RawClient& client) {
            const std::string callId = signalling.placeInbound(toAgent("+12125550101", "cred-agent")).toStdString();
            EXPECT_TRUE(client.waitForMethod("telnyx_rtc.invite"));
            if (answered) {
                client.send(verto("telnyx_rtc.answer", Json{{"dialogParams", {{"callID", callId}}}, {"sdp", "answer"}}));
                // The answer is sent by the client, so no frame confirms it. The event shows that
                // the server has processed it, and without this wait the bye could not be told
                // from a rejection with certainty.
                EXPECT_TRUE(testing::pumpUntil([this] { return hasEvent("call.answered"); }));
            }
            return callId;
        };
    };
    // The cause depends on direction and on whether the call was answered: a caller who gives up
    // cancels, a callee who declines rejects, and after an answer both directions read as normal
    // clearing.
    const std::vector<Case> cases{
        {"outgoing, still ringing", outgoing("+12125550103", false), "originator_cancel"},
        {"outgoing, answered", outgoing("+12125550199", true), "normal_clearing"},
        {"incoming, not answered", incoming(false), "call_rejected"},
        {"incoming, answered", incoming(true), "normal_clearing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hang-up of the preceding case would otherwise satisfy the wait below before this
        // case's bye had been handled.
        events.clear();
        auto client = connect(QStringLiteral("cred-agent"));
        const std::string callId = c.callUp(*client);
        client->send(bye(callId));
        ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.hangup"); }));
        EXPECT_EQ(eventOf("call.hangup")["hangup_cause"], c.cause);
        // The record stays in the list after the call is over, marked as ended.
        EXPECT_TRUE(signalling.calls().at(QString::fromStdString(callId)).ended);
    }
}

TEST_F(TelephonyStandInTest, InboundCallsReachTheCredentialsClientElseTheLatest) {
    SignallingServer& signalling = standIn->signalling();
    ControlServer control(signalling, standIn.get());
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    // The order of these two logins is part of the test: the admin connects last and so receives
    // the calls that find no client of their own.
    auto agent = connect(QStringLiteral("cred-agent"));
    auto admin = connect(QStringLiteral("cred-super-admin"));
    const auto invitesOf = [](const RawClient& client) {
        std::vector<std::string> callIds;
        for (const Json& frame : client.frames) {
            if (frame.value("method", std::string()) == "telnyx_rtc.invite") {
                callIds.push_back(frame["params"]["callID"]);
            }
        }
        return callIds;
    };

    const QString first = signalling.placeInbound(toAgent("+12125550101", "cred-agent"));
    const QString second = signalling.placeInbound(toAgent("+12125550102", "cred-agent"));
    const QString unnamed = signalling.placeInbound(toAgent("+12125550103"));
    // This credential has no client connected, so its call is expected at the latest client,
    // together with the one that names no credential.
    const QString nobodys = signalling.placeInbound(toAgent("+12125550104", "cred-member"));
    const Reply placed = request("POST", QStringLiteral("/inbound"),
                                 R"({"from":"+12125550105","to":"+12125550111","credential_id":"cred-agent"})", controlPort);
    ASSERT_EQ(placed.status, 200);
    const std::string overHttp = placed.json["callID"];
    // Three calls are due at the agent, two placed directly and one over HTTP, and two at the
    // admin, so five invites have to be in before the ids are compared.
    ASSERT_TRUE(testing::pumpUntil([&] { return invitesOf(*agent).size() == 3 && invitesOf(*admin).size() == 2; }));
    // Each invite travels on its own, so they may arrive in any order.
    const auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(invitesOf(*agent)), sorted({first.toStdString(), second.toStdString(), overHttp}));
    EXPECT_EQ(sorted(invitesOf(*admin)), sorted({unnamed.toStdString(), nobodys.toStdString()}));
    const SimCallRecord& viaHttp = signalling.calls().at(QString::fromStdString(overHttp));
    EXPECT_EQ(placed.json["call_control_id"], viaHttp.callControlId.toStdString());
    EXPECT_NE(viaHttp.callControlId, signalling.calls().at(first).callControlId);
    EXPECT_EQ(viaHttp.credentialId, QStringLiteral("cred-agent"));

    // The three bodies stand for different mistakes: not an object, a missing destination, and a
    // media flag of the wrong type.
    for (const QByteArray& body : {QByteArray("[]"), QByteArray(R"({"from":"+12125550105"})"),
                                   QByteArray(R"({"from":"+12125550105","to":"+12125550111","media":"yes"})")}) {
        EXPECT_EQ(request("POST", QStringLiteral("/inbound"), body, controlPort).status, 400) << body.toStdString();
    }

    // The caller gives up before anyone answers.
    EXPECT_EQ(request("POST", QStringLiteral("/hangup/") + first, {}, controlPort).status, 204);
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.hangup"); }));
    EXPECT_EQ(eventOf("call.hangup")["hangup_cause"], "originator_cancel");

    // The records: every call with its ids, every event with its delivery, the provider's side masked.
    ASSERT_TRUE(testing::pumpUntil([this] { return events.size() == 6; }));
    // A delivery is recorded once its answer is back, which may come after the receiver has the event.
    Json state;
    // The state is fetched again on each pass until it lists all six deliveries, and the last copy
    // fetched is the one the checks below read.
    EXPECT_TRUE(testing::pumpUntil([&] {
        state = request("GET", QStringLiteral("/state"), {}, controlPort).json;
        return state["provider"]["webhooks"].size() == 6U;
    }));
    // Five calls were placed, and the one that was hung up is still listed. Six events are the
    // five call.initiated plus its call.hangup.
    EXPECT_EQ(state["calls"].size(), 5U);
    ASSERT_EQ(state["events"].size(), 6U);
    EXPECT_EQ(state["events"][0]["event_type"], "call.initiated");
    EXPECT_EQ(state["events"][0]["delivered"], true);
    // One token for each of the two logins. The first of those requests is also the first entry in
    // the provider's log.
    EXPECT_EQ(state["provider"]["tokens"].size(), 2U);
    EXPECT_EQ(state["provider"]["webhooks"].size(), 6U);
    EXPECT_EQ(state["provider"]["requests"][0]["path"], "/v2/telephony_credentials/cred-agent/token");
}

// The little-endian number of `size` bytes at `at`.
quint32 littleEndian(const QByteArray& bytes, int at, int size) {
    // Works from the highest byte down, shifting the earlier ones up. The bytes 0x80 0x3E 0x00
    // 0x00 become 0x3E80, which is 16000.
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        // The cast to an unsigned byte is needed because a plain char may be signed, and a byte of
        // 0x80 or more would then set all the higher bits.
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    }
    return value;
}

// The longest run of silent samples in 16-bit PCM, and the loudest sample.
std::pair<int, int> silenceAndPeak(const QByteArray& pcm) {
    int longest = 0, run = 0, peak = 0;
    // Steps through whole samples, so an odd byte at the end is ignored.
    for (int i = 0; i + 1 < pcm.size(); i += 2) {
        // abs works on an int here, so the lowest 16-bit value, -32768, gives 32768 without
        // overflowing.
        const int sample = std::abs(static_cast<qint16>(littleEndian(pcm, i, 2)));
        // Samples below 64 in magnitude count as silence, so faint noise does not break up a
        // pause. One louder sample starts the run again from zero.
        run = sample < 64 ? run + 1 : 0;
        longest = std::max(longest, run);
        peak = std::max(peak, sample);
    }
    return {longest, peak};
}

TEST_F(TelephonyStandInTest, RecordingsServeTheirAudioBehindSignedLinks) {
    ControlServer control(standIn->signalling(), standIn.get());
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    ASSERT_EQ(request("POST", QStringLiteral("/recordings"),
                      R"({"id":"rec-1","duration_ms":2500,"call_control_id":"v3:call-1"})", controlPort).status, 201);
    // Refused are an id with path characters, a length that is not a number, a negative length,
    // and a body that is not an object.
    for (const QByteArray& body : {QByteArray(R"({"id":"../etc"})"), QByteArray(R"({"id":"r","duration_ms":"long"})"),
                                   QByteArray(R"({"id":"r","duration_ms":-1})"), QByteArray("[]")}) {
        EXPECT_EQ(request("POST", QStringLiteral("/recordings"), body, controlPort).status, 400) << body.toStdString();
    }

    const Reply found = request("GET", QStringLiteral("/v2/recordings/rec-1"));
    ASSERT_EQ(found.status, 200) << found.body.toStdString();
    const Json& data = found.json["data"];
    EXPECT_EQ(data["id"], "rec-1");
    EXPECT_EQ(data["record_type"], "recording");
    EXPECT_EQ(data["status"], "completed");
    EXPECT_EQ(data["call_control_id"], "v3:call-1");
    EXPECT_EQ(data["duration_millis"], 2500);
    EXPECT_TRUE(data["created_at"].is_string());

    const QString wavUrl = QString::fromStdString(data["download_urls"]["wav"]);
    // The link is fetched without the API key, because its signature is what grants access.
    const Reply wav = fetch(wavUrl);
    ASSERT_EQ(wav.status, 200);
    EXPECT_EQ(wav.contentType, "audio/wav");
    ASSERT_GT(wav.body.size(), 44);
    EXPECT_TRUE(wav.body.startsWith("RIFF") && wav.body.mid(8, 8) == "WAVEfmt ");
    // A RIFF header gives the size of what follows its first 8 bytes, so the field has to be the
    // file size minus 8.
    EXPECT_EQ(littleEndian(wav.body, 4, 4), static_cast<quint32>(wav.body.size() - 8));
    EXPECT_EQ(littleEndian(wav.body, 20, 2), 1U);      // PCM
    EXPECT_EQ(littleEndian(wav.body, 22, 2), 1U);      // mono
    EXPECT_EQ(littleEndian(wav.body, 24, 4), 16000U);  // Hz
    ASSERT_EQ(wav.body.mid(36, 4), "data");
    const quint32 dataSize = littleEndian(wav.body, 40, 4);
    // 2500 ms at 16 samples per millisecond and 2 bytes per sample makes 80000 bytes.
    EXPECT_EQ(dataSize, 2500U * 16 * 2);
    // A conversation: voices, and pauses of at least a quarter second between the turns.
    const auto [silence, peak] = silenceAndPeak(wav.body.mid(44, static_cast<qsizetype>(dataSize)));
    EXPECT_GE(silence, 16000 / 4);
    EXPECT_GT(peak, 4000);

    const Reply mp3 = fetch(QString::fromStdString(data["download_urls"]["mp3"]));
    ASSERT_EQ(mp3.status, 200);
    EXPECT_EQ(mp3.contentType, "audio/mpeg");
    ASSERT_GT(mp3.body.size(), 4);
    EXPECT_EQ(static_cast<quint8>(mp3.body[0]), 0xFF);  // a frame header first, then the length tag
    EXPECT_TRUE(mp3.body.left(400).contains("Xing") || mp3.body.left(400).contains("Info"));
    // 2.5 seconds at 32000 bits per second is 80000 bits, or 10000 bytes. The tolerance leaves
    // room for frame padding and the tag.
    EXPECT_NEAR(mp3.body.size(), 2.5 * 32000 / 8, 2000);  // 32 kbit/s
    EXPECT_EQ(fetch(wavUrl).body, wav.body);

    // Links are good for ten minutes and only as given; ids nobody holds are not found.
    QString forged = wavUrl;
    forged.replace(QStringLiteral("rec-1"), QStringLiteral("rec-2"));
    EXPECT_EQ(fetch(forged).status, 403);
    EXPECT_EQ(fetch(QString(wavUrl).replace(QStringLiteral("audio.wav"), QStringLiteral("audio.mp3"))).status, 403);
    // One second past the ten minutes, so the very link that worked before is now refused.
    clock.advance(std::chrono::seconds(601));
    EXPECT_EQ(fetch(wavUrl).status, 403);
    // The same id is found further down once demo mode is on; here it shows that such ids are not
    // held by default.
    const Reply unknown = request("GET", QStringLiteral("/v2/recordings/demo-rec-7"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json["errors"][0]["code"], "10005");
    EXPECT_EQ(unknown.json["errors"][0]["title"], "Resource not found");
    // Naming the port explicitly makes the helper leave out the key, hence the 401 for a recording
    // that exists.
    EXPECT_EQ(request("GET", QStringLiteral("/v2/recordings/rec-1"), {}, standIn->provider().port()).status, 401);

    // In the demo every "demo-rec-" id is held, its length and sound fixed by the id.
    standIn->recordings().setDemo(true);
    const Reply demo = request("GET", QStringLiteral("/v2/recordings/demo-rec-7"));
    ASSERT_EQ(demo.status, 200);
    EXPECT_EQ(demo.json["data"]["duration_millis"],
              std::chrono::milliseconds(ToneAudio::lengthFor("demo-rec-7")).count());
    const auto rendered = [](const char* id) {
        return ToneAudio::render(id, std::chrono::milliseconds(1500), ToneAudio::Format::wav);
    };
    // Rendering the same id twice must give identical bytes, and a neighbouring id different ones,
    // so the sound depends on the id and not on chance.
    EXPECT_EQ(rendered("demo-rec-7"), rendered("demo-rec-7"));
    EXPECT_NE(rendered("demo-rec-7"), rendered("demo-rec-8"));

    // The request log keeps no usable link.
    const std::vector<ProviderRequestRecord>& log = standIn->signalling().providerRequests();
    // The signature is what makes a link usable, so it is taken from the link and looked for in
    // the query of each logged request, including the fetches made above.
    const QString signature = QUrlQuery(QUrl(wavUrl)).queryItemValue(QStringLiteral("signature"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&signature](const ProviderRequestRecord& record) {
        return record.query.contains(signature);
    }));

    // Answers are scriptable like any other path.
    request("POST", QStringLiteral("/provider/failures"), R"({"path":"/v2/recordings/:id","status":500})");
    EXPECT_EQ(request("GET", QStringLiteral("/v2/recordings/demo-rec-7")).status, 500);
}

// A leg recorded from its answer and a caller's message in voicemail each become a recording the
// provider keeps, announced after the call's end (the message after its length on the clock).
TEST_F(TelephonyStandInTest, RecordingsAndVoicemailMessagesAreSavedWithTheirEvents) {
    auto client = connect(QStringLiteral("cred-agent"));
    SignallingServer& signalling = standIn->signalling();
    // A known pitch lets the end of the test recognise the caller's tone in the saved message.
    signalling.setToneFrequency(500.0);
    const QString answered = signalling.placeInbound(toAgent("+12125550101"));
    ASSERT_TRUE(client->waitForMethod("telnyx_rtc.invite"));
    const QString answeredControl = signalling.calls().at(answered).callControlId;
    const QString recordStart = QStringLiteral("/v2/calls/%1/actions/record_start").arg(answeredControl);
    EXPECT_EQ(request("POST", QStringLiteral("/v2/calls/v3:nobody/actions/record_start"), "{}").status, 404);
    // The answer has no SDP, as the call has no media; the server still has to treat the call as
    // answered.
    client->send(verto("telnyx_rtc.answer", Json{{"dialogParams", {{"callID", answered.toStdString()}}}}));
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.answered"); }));
    EXPECT_EQ(request("POST", recordStart, R"({"format":"mp3","channels":"single"})").status, 200);
    // The clock runs between the start of the recording and the bye, so the recording has to come
    // out at exactly 3000 ms.
    clock.advance(std::chrono::seconds(3));
    client->send(bye(answered.toStdString()));
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.recording.saved"); }));
    EXPECT_EQ(request("POST", recordStart, "{}").status, 422);

    const QString messaged = signalling.placeInbound(toAgent("+12125550108"));
    ASSERT_TRUE(client->waitForMethod("telnyx_rtc.invite"));
    const QString messagedControl = signalling.calls().at(messaged).callControlId;
    EXPECT_EQ(request("POST", QStringLiteral("/v2/calls/%1/actions/transfer").arg(messagedControl), R"({"to":"voicemail"})").status, 200);
    client->send(bye(messaged.toStdString()));
    // Events are posted side by side, so the hang-up may come in before an earlier event of the call.
    ASSERT_TRUE(testing::pumpUntil([this, &messagedControl] { return hasEvent("call.hangup", messagedControl); }));
    EXPECT_FALSE(hasEvent("call.voicemail.saved")) << "saved before the caller finished";
    // The message is still running on the clock after the client's bye. These five seconds finish
    // it and become its length.
    advanceWhenWaiting(5000);
    ASSERT_TRUE(testing::pumpUntil([this] { return hasEvent("call.voicemail.saved"); }));

    struct Saved {
        const char* type;
        QString controlId;
        qint64 durationMs;
    };
    // Both recordings go through the same checks; the expected length is also what tells them
    // apart further down.
    for (const Saved& saved : {Saved{"call.recording.saved", answeredControl, 3000}, Saved{"call.voicemail.saved", messagedControl, 5000}}) {
        SCOPED_TRACE(saved.type);
        const Json payload = eventOf(saved.type);
        EXPECT_EQ(payload["call_control_id"], saved.controlId.toStdString());
        EXPECT_EQ(payload["channels"], "single");
        const QDateTime from = QDateTime::fromString(QString::fromStdString(payload["recording_started_at"]), Qt::ISODateWithMs);
        const QDateTime to = QDateTime::fromString(QString::fromStdString(payload["recording_ended_at"]), Qt::ISODateWithMs);
        // The length is taken from the two timestamps in the event, which come from the manual
        // clock and can therefore be compared exactly.
        EXPECT_EQ(from.msecsTo(to), saved.durationMs);
        const Reply found = request("GET", QStringLiteral("/v2/recordings/") + QString::fromStdString(payload["recording_id"]));
        ASSERT_EQ(found.status, 200);
        EXPECT_EQ(found.json["data"]["call_control_id"], saved.controlId.toStdString());
        EXPECT_EQ(fetch(QString::fromStdString(payload["recording_urls"]["mp3"])).contentType, "audio/mpeg");
        const Reply wav = fetch(QString::fromStdString(payload["recording_urls"]["wav"]));
        ASSERT_EQ(wav.status, 200);
        ASSERT_GT(wav.body.size(), 44);
        // A call without media was heard as nothing, so its recording is made up; the message is the caller's tone.
        if (saved.durationMs == 5000) {
            // 5000 ms at 16 samples per millisecond and 2 bytes per sample, so 160000 bytes.
            EXPECT_EQ(littleEndian(wav.body, 40, 4), 5000U * 16 * 2);
            const QByteArray pcm = wav.body.mid(44);
            int crossings = 0;
            for (qsizetype i = 2; i + 1 < pcm.size(); i += 2) {
                const auto sample = [&pcm](qsizetype at) { return qint16(quint8(pcm[at]) | (quint8(pcm[at + 1]) << 8)); };
                // Counts the places where the sign changes between neighbouring samples.
                crossings += (sample(i - 2) < 0) != (sample(i) < 0) ? 1 : 0;
            }
            // A sine crosses zero twice per period, so 500 Hz over 5 seconds gives about 5000
            // crossings; halved and divided by 5 that is 500 again.
            EXPECT_NEAR(crossings / 2.0 / 5.0, 500.0, 5.0);
        }
    }
}

TEST_F(TelephonyStandInTest, HangupEndsDemoLiveCallsAndEveryRequestIsLogged) {
    ControlServer control(standIn->signalling(), standIn.get());
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    ASSERT_EQ(request("POST", QStringLiteral("/demo_calls"), R"({"call_control_id":"demo-live-1","status":"on_hold"})",
                      controlPort).status, 201);
    // A slash is refused in the id, which has to fit into a single segment of the request path.
    EXPECT_EQ(request("POST", QStringLiteral("/demo_calls"), R"({"call_control_id":"a/b"})", controlPort).status, 400);

    const QString path = QStringLiteral("/v2/calls/demo-live-1/actions/hangup");
    // The first hang-up ends the call, the second finds it ended and gets 422, and an id that was
    // never registered gets 404.
    EXPECT_EQ(request("POST", path, "{}").status, 200);
    EXPECT_EQ(request("POST", path, "{}").status, 422);
    EXPECT_EQ(request("POST", QStringLiteral("/v2/calls/demo-live-2/actions/hangup"), "{}").status, 404);
    const Json calls = request("GET", QStringLiteral("/demo_calls"), {}, controlPort).json;
    ASSERT_EQ(calls.size(), 1U);
    // The details given at registration are kept as they were, so the status still reads on_hold;
    // the end shows in ended_at.
    EXPECT_EQ(calls[0]["details"]["status"], "on_hold");
    EXPECT_TRUE(calls[0]["ended_at"].is_string());

    // A request with another key is refused and logged as such; the log never holds the key.
    QNetworkRequest wrongKey(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(standIn->provider().port()).arg(path)));
    wrongKey.setRawHeader("Authorization", "Bearer not-the-key");
    wrongKey.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkAccessManager network;
    QNetworkReply* refused = network.post(wrongKey, QByteArray(R"({"client_state":"x"})"));
    ASSERT_TRUE(testing::pumpUntil([refused] { return refused->isFinished(); }));
    EXPECT_EQ(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    refused->deleteLater();

    const std::vector<ProviderRequestRecord>& log = standIn->signalling().providerRequests();
    // Three hang-ups and the refused request make four. The commands sent to the control port do
    // not count as provider requests.
    ASSERT_EQ(log.size(), 4U);
    EXPECT_EQ(log[0].method, QStringLiteral("POST"));
    EXPECT_EQ(log[0].path, path);
    EXPECT_TRUE(log[0].keyValid);
    EXPECT_EQ(log[0].status, 200);
    EXPECT_FALSE(log[3].keyValid);
    // The body is logged for a refused request too, so a call made with a wrong key can still be
    // examined.
    EXPECT_EQ(log[3].body, (Json{{"client_state", "x"}}));
    const Reply listed = request("GET", QStringLiteral("/provider_requests"), {}, controlPort);
    ASSERT_EQ(listed.json.size(), 4U);
    EXPECT_EQ(listed.json[2]["path"], "/v2/calls/demo-live-2/actions/hangup");
    EXPECT_EQ(listed.json[2]["status"], 404);
    EXPECT_EQ(listed.json[3]["key_valid"], false);
    EXPECT_FALSE(listed.json[0].contains("authorization"));
    // Stricter than looking for the whole key: even its last four characters must not appear in
    // this listing.
    EXPECT_FALSE(listed.body.contains(kApiKey.right(4)));
}

TEST_F(TelephonyStandInTest, TextMessagesAreRecordedAndAnswerAsScripted) {
    ControlServer control(standIn->signalling(), standIn.get());
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    const QString path = QStringLiteral("/v2/messages");
    const Reply sent = request("POST", path, R"({"from":"+12125550100","to":"+12125550142","text":"See you at 1:30 PM"})");
    EXPECT_EQ(sent.status, 200) << sent.body.toStdString();
    EXPECT_EQ(sent.json["data"]["to"][0], (Json{{"phone_number", "+12125550142"}, {"status", "queued"}}));
    // Refused because of the number, but recorded all the same as the second message in the list
    // below.
    EXPECT_EQ(request("POST", path, R"({"from":"+12125550100","to":"555","text":"x"})").status, 422);
    EXPECT_EQ(request("POST", QStringLiteral("/message_statuses"), "[422]", controlPort).status, 204);
    // The statuses have to be numbers. This refusal leaves the script set one line earlier intact,
    // since the next message still gets its 422.
    EXPECT_EQ(request("POST", QStringLiteral("/message_statuses"), R"(["422"])", controlPort).status, 400);
    const Reply refused = request("POST", path, R"({"from":"+12125550100","to":"+12125550142","text":"again"})");
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.json["errors"][0]["detail"].is_string());
    // The scripted 422 was used up by the message before, so this one is accepted again.
    EXPECT_EQ(request("POST", path, R"({"from":"+12125550100","to":"+12125550142","text":"third"})").status, 200);

    const Json messages = request("GET", QStringLiteral("/messages"), {}, controlPort).json;
    // Four posts make four records in order of arrival: accepted, bad number, scripted refusal,
    // accepted.
    ASSERT_EQ(messages.size(), 4U);
    EXPECT_EQ(messages[0]["id"], sent.json["data"]["id"]);
    EXPECT_EQ(messages[0]["text"], "See you at 1:30 PM");
    EXPECT_EQ(messages[1]["status"], 422);
    EXPECT_TRUE(messages[2]["id"].is_null());
    EXPECT_EQ(messages[2]["status"], 422);
    EXPECT_EQ(messages[3]["status"], 200);
}

TEST_F(TelephonyStandInTest, TextMessagesCountTheirPartsAndTheirEventsReachTheSmsWebhook) {
    ControlServer control(standIn->signalling(), standIn.get());
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    const QString path = QStringLiteral("/v2/messages");
    const auto body = [](const std::string& from, const std::string& to, const std::string& text) {
        return QByteArray::fromStdString(Json{{"from", from}, {"to", to}, {"text", text}}.dump());
    };
    // One GSM-7 message holds 160 characters, so 161 have to be split. Each part of a split
    // message holds 153, which makes two parts.
    const Reply taken = request("POST", path, body("+12125550111", "+12125550142", std::string(161, 'a')));
    ASSERT_EQ(taken.status, 200) << taken.body.toStdString();
    EXPECT_EQ(taken.json["data"]["parts"], 2);
    EXPECT_EQ(taken.json["data"]["encoding"], "GSM-7");
    EXPECT_EQ(taken.json["data"]["cost"], (Json{{"amount", "0.0080"}, {"currency", "USD"}}));
    // The check mark is not in the GSM-7 alphabet, so the whole text switches to UCS-2. Its seven
    // characters still fit into one part.
    const Reply unicode = request("POST", path, body("+12125550111", "+12125550143", "Grüße ✓"));
    EXPECT_EQ(unicode.json["data"]["encoding"], "UCS-2");
    EXPECT_EQ(unicode.json["data"]["parts"], 1);
    const struct {
        QByteArray body;
        const char* code;
    } refusals[] = {{body("+12125550111", "555", "Hi"), "40310"},
                    {body("12125550111", "+12125550142", "Hi"), "40305"},
                    {body("+12125550111", "+12125550142", " "), "10015"},
                    {body("+12125550111", "+12125550142", std::string(10 * 153 + 1, 'a')), "40317"}};
    for (const auto& refusal : refusals) {
        const Reply refused = request("POST", path, refusal.body);
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.json["errors"][0]["code"], refusal.code) << refused.body.toStdString();
    }

    // The second message is reported on by command; the first's events come by themselves later.
    const std::string second = unicode.json["data"]["id"];
    const QString statusPath = QStringLiteral("/provider/messages/%1/status").arg(QString::fromStdString(second));
    EXPECT_EQ(request("POST", statusPath, R"({"status":"delivery_failed","error":"Handset off"})", controlPort).status, 202);
    EXPECT_EQ(request("POST", statusPath, R"({"status":"lost"})", controlPort).status, 400);
    EXPECT_EQ(request("POST", QStringLiteral("/provider/messages/nope/status"), R"({"status":"sent"})", controlPort).status, 404);
    // The manual clock has not moved, so the automatic events of the first message are still
    // waiting and the commanded one arrives alone.
    ASSERT_TRUE(testing::pumpUntil([this] { return events.size() == 1; }));
    EXPECT_EQ(events[0]["event_type"], "message.finalized");
    EXPECT_EQ(events[0]["payload"]["id"], second);
    EXPECT_EQ(events[0]["payload"]["to"][0]["status"], "delivery_failed");
    EXPECT_EQ(events[0]["payload"]["errors"][0]["detail"], "Handset off");
    clock.advance(MessageEvents::kDefaultDelay);
    // The advance brings two more events, both for the first message going by the expected order.
    // The second message was already finalized by command and adds none.
    ASSERT_TRUE(testing::pumpUntil([this] { return events.size() == 3; }));
    EXPECT_EQ(events[1]["event_type"], "message.sent");
    EXPECT_EQ(events[2]["event_type"], "message.finalized");
    EXPECT_EQ(events[2]["payload"]["id"], taken.json["data"]["id"]);
    EXPECT_EQ(events[2]["payload"]["to"][0]["status"], "delivered");
    EXPECT_EQ(events[2]["payload"]["cost"]["amount"], "0.0080");

    const Reply inbound = request("POST", QStringLiteral("/provider/messages/inbound"),
                                  R"({"from":"+15550001111","to":"+12125550111","text":"STOP","media_urls":["https://m.example/1.png"]})",
                                  controlPort);
    EXPECT_EQ(inbound.status, 202);
    EXPECT_EQ(request("POST", QStringLiteral("/provider/messages/inbound"), R"({"from":"+15550001111"})", controlPort).status, 400);
    ASSERT_TRUE(testing::pumpUntil([this] { return events.size() == 4; }));
    EXPECT_EQ(events[3]["event_type"], "message.received");
    // The id returned by the command is the one in the event, so a caller can match the two.
    EXPECT_EQ(events[3]["payload"]["id"], inbound.json["id"]);
    EXPECT_EQ(events[3]["payload"]["from"]["phone_number"], "+15550001111");
    EXPECT_EQ(events[3]["payload"]["to"][0]["phone_number"], "+12125550111");
    EXPECT_EQ(events[3]["payload"]["text"], "STOP");
    EXPECT_EQ(events[3]["payload"]["media"][0]["url"], "https://m.example/1.png");
    for (const FakeGateway::Delivery& delivery : gateway.deliveries) {
        EXPECT_EQ(delivery.function, QStringLiteral("telnyx-sms-webhook"));
    }

    // A delivery joins the log once the gateway has answered it, which may come after the gateway saw it.
    Reply webhooks;
    ASSERT_TRUE(testing::pumpUntil([&] {
        webhooks = request("GET", QStringLiteral("/provider/webhooks"), {}, controlPort);
        return webhooks.json.size() == 4U;
    })) << webhooks.json.size();
    EXPECT_EQ(webhooks.json[3]["event_type"], "message.received");
    EXPECT_EQ(webhooks.json[3]["status"], 200);
    EXPECT_EQ(webhooks.json[3]["payload"]["text"], "STOP");
    const Reply requests = request("GET", QStringLiteral("/provider/requests"), {}, controlPort);
    // Two accepted messages and four refusals make six; the commands sent through the control port
    // are not in this log.
    ASSERT_EQ(requests.json.size(), 6U);
    EXPECT_EQ(requests.json[0]["path"], "/v2/messages");
    EXPECT_EQ(requests.json[0]["response"]["data"]["parts"], 2);
    EXPECT_EQ(requests.json[2]["status"], 422);
    // The masked form keeps the last four characters, so one key can be told from another, while
    // the search below makes sure that the full key is nowhere in the answer.
    EXPECT_EQ(requests.json[0]["authorization"], "****" + kApiKey.right(4).toStdString());  // masked
    EXPECT_FALSE(requests.body.contains(kApiKey));
}

}  // namespace
}  // namespace zelmo::telsim
