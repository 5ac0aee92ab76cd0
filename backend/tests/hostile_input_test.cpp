// Hand-made tokens, headers, bodies and socket frames against the running gateway: each is refused in
// the error shape of the service it reached, and the gateway keeps serving after all of them.
#include "backend_client.h"
#include "phoenix_socket.h"

#include <testing/event_loop.h>

#include <QUrl>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;

namespace {

// Encodes the way a JWT part is written: the URL alphabet and no padding. Two bytes such as []
// give three characters, not four, so a refusal is about what a part holds and not about a stray
// '='.
QByteArray base64Url(const QByteArray& text) {
    return text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The result is well-formed JSON of twice `depth` bytes: 2 gives [[]], and 3000 gives 6000 bytes.
// A reader therefore can't refuse it as a syntax error and has to cope with the depth itself.
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// Tokens of every broken shape: headers whose fields have the wrong type, parts that are no JSON
// object or no base64, too few or too many parts, an unsigned "none" token and oversized ones.
std::vector<QByteArray> hostileTokens() {
    // These claims are a proper JSON object asking for a powerful role, so in the tokens built
    // from them the fault lies in the header or the signature.
    const QByteArray claims = base64Url(R"({"role":"service_role","sub":"x"})");
    std::vector<QByteArray> tokens{"eyJhbGciOjF9.e30.x"};
    for (const QByteArray& header :
         {QByteArray(R"({"alg":null})"), QByteArray(R"({"alg":true})"), QByteArray(R"({"alg":["HS256"]})"),
          QByteArray(R"({"alg":{"HS256":1}})"), QByteArray(R"({"alg":1.5e308})"), QByteArray("[]"),
          QByteArray(R"("HS256")"), QByteArray("{}"), QByteArray(R"({"alg":"none"})"), nested(3000)}) {
        // Each header goes out twice, once with a junk signature and once with an empty one. The
        // second form matters most for the "none" header, where a lenient reader would expect no
        // signature.
        tokens.push_back(base64Url(header) + '.' + claims + ".x");
        tokens.push_back(base64Url(header) + '.' + claims + '.');
    }
    // With a well-formed header in front, the next tokens take a reader past the header to what
    // follows: claims of the wrong type, claims that are no object, and claims nested 3000 deep.
    const QByteArray hs256 = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    for (const QByteArray& body : {QByteArray(R"({"exp":"soon","role":7,"sub":[]})"), QByteArray("null"), nested(3000)}) {
        tokens.push_back(hs256 + '.' + base64Url(body) + ".c2ln");
    }
    // These cover the splitting into parts: empty parts, one, two and four parts, characters
    // outside base64, and a bare word.
    for (const char* broken : {".", "..", "a.b", "a.b.c.d", "%%%.%%%.%%%", "e30.e30.e30", "e30", "bearer"}) {
        tokens.emplace_back(broken);
    }
    // The 6000 letters are valid base64, as 6000 divides by four, and stand for 4500 zero bytes.
    // The part is long and decodes well, yet holds no JSON.
    tokens.push_back(hs256 + '.' + QByteArray(6000, 'A') + ".x");
    // The list comes to 33 tokens: 1 to start with, 20 from ten headers, 3 with broken claims, 8
    // misshapen ones and the long one.
    return tokens;
}

// The object check has to come first, because value() throws on JSON that is no object. A missing
// key falls back to null, which is no string, so it counts as false.
bool isText(const Json& value, const char* key) { return value.is_object() && value.value(key, Json()).is_string(); }

// The shapes the services answer failures in.
bool gatewayShape(const Reply& reply) { return isText(reply.json(), "message") && isText(reply.json(), "hint"); }
// Details and hint need only be present here, while gatewayShape wants hint to be text. A reply
// with "hint":null thus passes this check and fails that one. A reply with all four as text passes
// both.
bool restShape(const Reply& reply) {
    const Json json = reply.json();
    return isText(json, "code") && isText(json, "message") && json.contains("details") && json.contains("hint");
}
bool functionShape(const Reply& reply) { return isText(reply.json(), "error") && isText(reply.json(), "code"); }
bool authShape(const Reply& reply) { return isText(reply.json(), "error_code") && isText(reply.json(), "msg"); }
// The statusCode must be text: "403" passes and the number 403 does not.
bool storageShape(const Reply& reply) { return isText(reply.json(), "statusCode") && isText(reply.json(), "error"); }

class HostileInputTest : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, so no test sends anything when there is no
    // backend.
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp has skipped the test, so the condition is
        // asked again. Without it, a skipped test would fail on the read below.
        if (BackendClient::configured()) {
            // Still serving: a plain read as the application does it.
            const Reply after = client.send("GET", QStringLiteral("/rest/v1/feature_permissions?select=role&limit=1"));
            EXPECT_EQ(after.status, 200) << after.body.constData();
        }
    }
    BackendClient client;
};

// Each token is offered eight ways: as the key in a header and in the query, as the caller's token
// to five service routes, and inside a signed link. The expected shape shows who refused it.
TEST_F(HostileInputTest, BrokenTokensAreRefusedOnEveryRoute) {
    for (const QByteArray& token : hostileTokens()) {
        // Only the first 80 characters go into the trace, as some tokens run to thousands.
        SCOPED_TRACE(token.left(80).constData());
        const Reply asKey = client.send("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {{"apikey", token}});
        EXPECT_EQ(asKey.status, 401);
        EXPECT_TRUE(gatewayShape(asKey)) << asKey.body.constData();

        // Percent-encoding brings the token through the URL unchanged. The one made of percent
        // signs would otherwise be read as broken escapes.
        const Reply keyInQuery = client.send(
            "GET", QStringLiteral("/rest/v1/profiles?apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(token)), {},
            {{"apikey", ""}});
        EXPECT_EQ(keyInQuery.status, 401);
        EXPECT_TRUE(gatewayShape(keyInQuery)) << keyInQuery.body.constData();

        // From here on the token goes in the last argument and the apikey header is not
        // overridden, so the request gets past the key check and the service itself has to refuse
        // the token.
        const Reply rest = client.send("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {}, token);
        EXPECT_EQ(rest.status, 401);
        EXPECT_TRUE(restShape(rest)) << rest.body.constData();

        // The body is a good empty object, which leaves the token as the only thing to refuse. The
        // last test sends broken bodies to the same path with a good token and expects 400.
        const Reply rpc = client.send("POST", QStringLiteral("/rest/v1/rpc/hostile_probe"), "{}", {}, token);
        EXPECT_EQ(rpc.status, 401);
        EXPECT_TRUE(restShape(rpc)) << rpc.body.constData();

        const Reply auth = client.send("GET", QStringLiteral("/auth/v1/user"), {}, {}, token);
        // Any client error will do here, as long as the body has the sign-in service's shape. A
        // 5xx would mean that the token broke the service.
        EXPECT_GE(auth.status, 400);
        EXPECT_LT(auth.status, 500);
        EXPECT_TRUE(authShape(auth)) << auth.body.constData();

        const Reply function = client.send("POST", QStringLiteral("/functions/v1/secrets-status"), "{}", {}, token);
        EXPECT_EQ(function.status, 401);
        EXPECT_TRUE(functionShape(function)) << function.body.constData();

        const Reply storage = client.send("GET", QStringLiteral("/storage/v1/object/authenticated/avatars/x.png"), {}, {}, token);
        // Only the status range is checked for this route, not the shape of the body.
        EXPECT_GE(storage.status, 400);
        EXPECT_LT(storage.status, 500);

        // Signed links are opened without any key.
        const Reply signedLink = client.send(
            "GET",
            QStringLiteral("/storage/v1/object/sign/avatars/x.png?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token)),
            {}, {{"apikey", ""}});
        // The two codes differ on purpose: the HTTP status is 400, while the body carries "403" as
        // text. A client that reads the body depends on the second.
        EXPECT_EQ(signedLink.status, 400);
        EXPECT_TRUE(storageShape(signedLink)) << signedLink.body.constData();
        EXPECT_EQ(signedLink.json().value("statusCode", Json()), "403");
    }
}

// Tries each token at both doors to realtime: as the key of a new upgrade, and as the access token
// of a join on a socket that is already open.
TEST_F(HostileInputTest, BrokenTokensNeverOpenARealtimeChannel) {
    // One good socket serves the whole loop, so a refused join that closed it would make the joins
    // after it fail too.
    PhoenixSocket good(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(good.connected);
    int ref = 0;
    for (const QByteArray& token : hostileTokens()) {
        SCOPED_TRACE(token.left(80).constData());
        QString url = client.url;
        url.replace(QLatin1String("http://"), QLatin1String("ws://"));
        QWebSocket upgrade;
        // Set by whichever signal comes first, since a refused upgrade may show as an error or as
        // a disconnect. An upgrade that was accepted would raise neither, and the wait below would
        // run out.
        bool ended = false;
        QObject::connect(&upgrade, &QWebSocket::disconnected, [&] { ended = true; });
        // QWebSocket has both a getter and a signal called error, and the overload picks the
        // signal.
        QObject::connect(&upgrade, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), [&] { ended = true; });
        upgrade.open(QUrl(url + QStringLiteral("/realtime/v1/websocket?vsn=1.0.0&apikey=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(token))));
        EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return ended; }, 10000));

        // Each join gets a number of its own, so a late reply to an earlier token can't be taken
        // for the answer to this one.
        const QString refText = QString::number(++ref);
        // Noted before sending, so that the search below starts at the frames that arrive after
        // this point.
        const size_t from = good.frames.size();
        good.send(refText.toStdString(), refText.toStdString(), QStringLiteral("realtime:hostile"), "phx_join",
                  Json{{"access_token", token.toStdString()}, {"config", Json{{"postgres_changes", Json::array()}}}});
        // This is an ASSERT because the next line reads into the reply it waits for.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !good.find("phx_reply", refText.toStdString(), from).is_null(); }, 10000));
        EXPECT_EQ(good.find("phx_reply", refText.toStdString(), from)["payload"]["status"], "error");
    }
}

// Frames that are no Phoenix frame, or one whose fields have the wrong type: the socket stays and
// answers the next heartbeat.
TEST_F(HostileInputTest, BrokenFramesLeaveTheSocketServing) {
    // Version 1.0.0 writes frames as objects and 2.0.0 as arrays. The list below holds both forms,
    // so each version also meets frames written for the other.
    for (const char* vsn : {"1.0.0", "2.0.0"}) {
        SCOPED_TRACE(vsn);
        PhoenixSocket socket(client, QString::fromLatin1(vsn));
        ASSERT_TRUE(socket.connected);
        const std::vector<QByteArray> frames{
            "", "{", "[]", "null", "12", "\"text\"", nested(100000), "[1,2,3,4]", "[null,null,null,null,null]",
            R"({"topic":1,"event":"phx_join"})", R"({"topic":"t","event":["phx_join"]})",
            R"({"topic":"t","event":"phx_join","payload":[]})",
            R"({"topic":"t","event":"phx_join","ref":"1","payload":{"access_token":5,"config":[]}})",
            R"({"topic":"t","event":"phx_join","ref":"1","payload":{"config":{"postgres_changes":{"a":1}}}})",
            R"({"topic":"t","event":"phx_join","ref":"1","payload":{"config":{"postgres_changes":[1,null,{"event":5},{"table":[]},{"filter":{"id":1}}]}}})",
            R"({"topic":"t","event":"phx_join","ref":"1","payload":{"config":{"postgres_changes":[{"event":"*","table":"profiles","filter":"id=in.(((("}]}}})",
            R"({"topic":"t","event":"access_token","payload":{"access_token":[]}})",
            R"(["1","1","t","phx_join",{"config":{"postgres_changes":[{"event":"*","schema":7}]}}])",
            R"(["1","1","t","access_token","x"])",
            "{\"topic\":\"t\",\"event\":\"phx_join\",\"payload\":{\"config\":{\"postgres_changes\":[" + nested(100000) + "]}}}"};
        for (const QByteArray& frame : frames) {
            // Nothing is awaited between frames. The heartbeat follows them on the same socket,
            // and its answer shows that the connection outlived them.
            socket.socket.sendTextMessage(QString::fromUtf8(frame));
        }
        const size_t from = socket.frames.size();
        socket.send(nullptr, "hb", QStringLiteral("phoenix"), "heartbeat", Json::object());
        // Replies to the broken joins may arrive in the same stretch, so the search goes by the
        // ref "hb", which no broken frame uses.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !socket.find("phx_reply", "hb", from).is_null(); }, 10000));
        EXPECT_EQ(socket.find("phx_reply", "hb", from)["payload"]["status"], "ok");
        EXPECT_FALSE(socket.closed);
    }
}

TEST_F(HostileInputTest, AnOversizedFrameClosesOnlyItsOwnSocket) {
    PhoenixSocket bystander(client, QStringLiteral("1.0.0"));
    PhoenixSocket sender(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(bystander.connected && sender.connected);
    // Four MiB, against about 200,000 bytes for the largest frames of the test above, which a
    // socket has to survive.
    sender.socket.sendTextMessage(QString(4 * 1024 * 1024, QLatin1Char('x')));
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return sender.closed; }, 10000));
    // Sent only after the wait for the sender to close, so the answer shows that the other
    // connection outlived it.
    bystander.send(nullptr, "hb", QStringLiteral("phoenix"), "heartbeat", Json::object());
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !bystander.find("phx_reply", "hb").is_null(); }, 10000));
    EXPECT_FALSE(bystander.closed);
}

TEST_F(HostileInputTest, BrokenBodiesAndHeadersAreRefusedInTheServiceShape) {
    const QByteArray admin = client.token(QStringLiteral("admin"));
    // Without a token the requests below could be refused for the caller and not for the body, and
    // the test would prove nothing about bodies.
    ASSERT_FALSE(admin.isEmpty());
    // A mix of JSON that is cut short, whole JSON that is no object, bytes that can't occur in
    // UTF-8, and an object left open after 400,000 brackets.
    const std::vector<QByteArray> notObjects{"{", "[", "\"text\"", "12", "null", "[1]", "{\"a\":", "\xff\xfe{}",
                                             "{\"a\":" + nested(200000)};
    for (const QByteArray& body : notObjects) {
        SCOPED_TRACE(body.left(40).constData());
        const Reply insert = client.send("POST", QStringLiteral("/rest/v1/dnc_list"), body, {}, admin);
        EXPECT_EQ(insert.status, 400);
        EXPECT_TRUE(restShape(insert)) << insert.body.left(200).constData();
        const Reply rpc = client.send("POST", QStringLiteral("/rest/v1/rpc/hostile_probe"), body, {}, admin);
        EXPECT_EQ(rpc.status, 400);
        EXPECT_TRUE(restShape(rpc)) << rpc.body.left(200).constData();
        // A body past the sign-in's size is refused by the gateway before it is read.
        const Reply signIn = client.send("POST", QStringLiteral("/auth/v1/token?grant_type=password"), body);
        // Only the last body crosses the line: 5 + 400,000 bytes against 65,536. It should get 413
        // in the gateway's shape, while the short ones reach the sign-in service and get its 400.
        const bool oversized = body.size() > 64 * 1024;
        EXPECT_EQ(signIn.status, oversized ? 413 : 400);
        EXPECT_TRUE(oversized ? gatewayShape(signIn) : authShape(signIn)) << signIn.body.left(200).constData();
    }

    // JSON nested deeper than any real body is refused by the gateway itself, as an oversized one is,
    // before a service reads (and copies) it level by level (these are also too large for a sign-in).
    const QByteArray agent = client.token(QStringLiteral("agent"));
    const std::vector<std::pair<QByteArray, QString>> routes{
        {"POST", QStringLiteral("/rest/v1/dnc_list")},
        {"POST", QStringLiteral("/rest/v1/rpc/hostile_probe")},
        {"POST", QStringLiteral("/auth/v1/token?grant_type=password")},
        {"PUT", QStringLiteral("/auth/v1/user")},
        {"POST", QStringLiteral("/storage/v1/object/sign/avatars/x.png")},
        {"DELETE", QStringLiteral("/storage/v1/object/avatars")},
        {"POST", QStringLiteral("/functions/v1/create-user")},
        {"POST", QStringLiteral("/functions/v1/telnyx-voice-webhook")}};
    // The depth sits at the top, inside an inner object, and in two fields side by side, so
    // looking at the first level alone would not find it. The smallest of the three is 200,015
    // bytes.
    for (const QByteArray& deep : {nested(200000), "{\"data\":{\"a\":" + nested(100000) + "}}",
                                   "{\"expiresIn\":" + nested(100000) + ",\"prefixes\":" + nested(100000) + "}"}) {
        for (const auto& [method, path] : routes) {
            SCOPED_TRACE(method.toStdString() + ' ' + path.toStdString());
            const Reply reply = client.send(method, path, deep, {}, agent);
            // The auth routes stop these bodies for their size, hence 413. The other routes refuse
            // them for their depth with 400. Both answers come in the gateway's shape.
            EXPECT_EQ(reply.status, path.startsWith(QLatin1String("/auth/v1/")) ? 413 : 400);
            EXPECT_TRUE(gatewayShape(reply)) << reply.body.left(200).constData();
        }
    }

    // Every function gets bodies that are no object and one whose every usual field has the wrong type.
    const QByteArray wrongTypes =
        R"({"action":5,"user_id":[],"id":{},"phone_number":1,"phone_number_id":[1],"to":1,"body":[],"from_number":{},)"
        R"("media_urls":"x","scheduled_for":7,"call_id":{},"call_control_id":2,"recording_id":1,"voicemail_id":true,)"
        R"("passcode":1,"email":2,"code":[],"password":{},"new_password":3,"country_code":3,"area_code":[],"locality":1,)"
        R"("number_type":{},"features":"x","limit":"many","confirm":"yes","booking_id":9,"channel":[],"amount":"x",)"
        R"("is_active":"yes","full_name":1,"role":[],"extension":{},"answered_at":[],"ended_at":{},"from":1,"direction":2})";
    const char* functions[] = {"buy-number", "release-number", "sync-numbers", "telnyx-diagnostics", "search-numbers",
                               "process-conversation-ai", "get-voicemail-audio", "get-recording-url",
                               "provision-sip-credential", "create-user", "submit-member-payment", "create-member",
                               "review-member-payment", "get-webrtc-token", "register-outbound-intent",
                               "register-inbound-invite", "send-to-voicemail", "hangup-call", "payroll-passcode-verify",
                               "payroll-passcode-recover", "payroll-passcode-create", "payroll-passcode-reset", "send-sms",
                               "send-booking-confirmation", "password-reset-confirm", "password-reset-request",
                               "telnyx-voice-webhook", "telnyx-sms-webhook"};
    for (const char* function : functions) {
        // A fresh copy for each function, so the bodies added below don't pile up in the shared
        // list.
        std::vector<QByteArray> bodies = notObjects;
        bodies.emplace_back("[]");
        // Two functions read no body at all; the others get one of the wrong types.
        if (std::string_view(function) != "sync-numbers" && std::string_view(function) != "get-webrtc-token") {
            // This body is a proper object, so it gets past the object check and tests how each
            // field is read.
            bodies.push_back(wrongTypes);
        }
        for (const QByteArray& body : bodies) {
            SCOPED_TRACE(std::string(function) + " " + body.left(40).toStdString());
            const Reply reply = client.send("POST", QStringLiteral("/functions/v1/") + QLatin1String(function), body, {}, admin);
            // A refusal, not a server error: every body reader checks the types it reads.
            EXPECT_GE(reply.status, 400);
            EXPECT_LT(reply.status, 500);
            EXPECT_TRUE(functionShape(reply)) << reply.status << ' ' << reply.body.left(200).constData();
        }
    }

    // Header values the readers parse: ranges, preferences, profiles.
    const std::vector<std::pair<QByteArray, QByteArray>> headers{
        {"Range", "x-y"}, {"Range", "-5--3"}, {"Range", "99999999999999999999-1"}, {"Range-Unit", "pages"},
        {"Prefer", "count=exact,,,=,return=,resolution"}, {"Prefer", QByteArray(7000, ',')},
        {"Accept-Profile", "\xff"}, {"Accept", "application/vnd.pgrst.object+json"}};
    for (const auto& [name, value] : headers) {
        SCOPED_TRACE(name.constData());
        const Reply reply = client.send("GET", QStringLiteral("/rest/v1/feature_permissions?select=role"), {}, {{name, value}}, admin);
        // A header may be ignored or refused, and both are fine. What is fixed is the shape: an
        // error has to come as the REST service writes it.
        EXPECT_TRUE(reply.status < 400 || restShape(reply)) << reply.status << ' ' << reply.body.left(200).constData();
    }
}

}  // namespace
