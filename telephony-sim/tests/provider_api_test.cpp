/*
 * Starts a real ProviderApi on a local port for each test and talks to it over HTTP, while a
 * ManualClock decides when its delays and retry waits end. Requests go out through begin() and
 * come back through finish() as a status with parsed JSON; call() joins the two. The webhook tests
 * turn the direction round: the dispatcher posts to a FakeGateway, whose recorded deliveries are
 * compared with the dispatcher's own list of attempts. A test that moves the clock first pumps the
 * event loop until the wait it means to end has begun.
 */
#include "telephony_sim/provider/provider_api.h"

#include "fake_gateway.h"

#include "base/manual_clock.h"
#include "testing/event_loop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmo::telsim {
namespace {

const QByteArray kApiKey = "KEY0123456789abcdefWXYZ";
const QByteArray kWebhookKey = "whsec-0123456789";

// A status of 0 means that no HTTP answer came, and a body that is not JSON is held as a discarded
// value, on which contains() is false.
struct Reply {
    int status = 0;
    Json body;
};

// HMAC-SHA256 written out from its definition (RFC 2104), to check the stand-in's signature
// without trusting the routine it uses.
QByteArray hmacSha256Hex(QByteArray key, const QByteArray& message) {
    constexpr int kBlock = 64;
    // A key longer than the block is replaced by its 32-byte digest, so that after padding the key
    // is exactly 64 bytes long. The 16-byte webhook key skips this step and gets 48 zero bytes
    // appended below.
    if (key.size() > kBlock) {
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    }
    key = key.leftJustified(kBlock, '\0');
    QByteArray inner(kBlock, '\0');
    QByteArray outer(kBlock, '\0');
    for (int i = 0; i < kBlock; ++i) {
        inner[i] = static_cast<char>(key[i] ^ 0x36);
        outer[i] = static_cast<char>(key[i] ^ 0x5c);
    }
    const QByteArray innerHash = QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256);
    return QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha256).toHex();
}

// Answers its route's argument, to show that features can add endpoints with ":name" segments.
class EchoEndpoint final : public ProviderEndpoint {
public:
    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/v2/things/:id/echo"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override {
        co_return ProviderResponse::data(Json{{"id", request.arguments.value(0).toStdString()}});
    }
};

// Hands out a token, as the token endpoints of the provider do.
class TokenEndpoint final : public ProviderEndpoint {
public:
    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/things/:id/token"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest) override {
        co_return ProviderResponse::data(Json{{"token", "minted-token-0123456789"}}, 201);
    }
};

// Each test gets its own state and secrets directories, so an account or key changed in one test
// does not reach the next. The directories stay in place across calls of start(), which is what
// lets a test restart the server on the same state.
class ProviderApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_state.isValid() && m_secrets.isValid());
        setSecret("TELNYX_API_KEY", kApiKey);
        setSecret("TELNYX_WEBHOOK_KEY", kWebhookKey);
        start();
    }

    // Can be called again in the middle of a test: the new ProviderApi reads what the former one
    // left in the state directory. An ASSERT that fails here leaves only start(), not the test
    // that called it.
    void start() {
        api.reset();
        ProviderApi::Options options;
        options.stateDir = m_state.path();
        options.secretsDir = m_secrets.path();
        options.maxBodyBytes = 4096;
        api = std::make_unique<ProviderApi>(options, clock);
        QString error;
        ASSERT_TRUE(api->load(&error)) << error.toStdString();
        ASSERT_NE(api->listen(), 0);
    }

    void setSecret(const char* name, const QByteArray& value) {
        QFile file(QDir(m_secrets.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file ends in a line break that is not part of the key: requests send the key without
        // it and are accepted. The file is closed when this function returns, so the next request
        // reads the full value.
        file.write(value + '\n');
    }

    // Sends a request and returns at once, for tests that must act while it is still open. The
    // caller has to pass the reply to finish() or delete it. An authorization of nullopt leaves
    // the header out.
    QNetworkReply* begin(const QByteArray& method, const QString& path, const QByteArray& body = {},
                         std::optional<QByteArray> authorization = "Bearer " + kApiKey) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(api->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (authorization) {
            request.setRawHeader("Authorization", *authorization);
        }
        return m_network.sendCustomRequest(request, method, body);
    }

    // Waits for the reply, then takes its status and body and schedules its deletion, so the
    // pointer must not be used afterwards. EXPECT is used since ASSERT needs a function that
    // returns void.
    static Reply finish(QNetworkReply* reply) {
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        const QByteArray text = reply->readAll();
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     Json::parse(text.begin(), text.end(), nullptr, false)};
        reply->deleteLater();
        return result;
    }

    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               std::optional<QByteArray> authorization = "Bearer " + kApiKey) {
        return finish(begin(method, path, body, std::move(authorization)));
    }

    static void expectError(const Reply& reply, int status) {
        EXPECT_EQ(reply.status, status);
        ASSERT_TRUE(reply.body.contains("errors")) << reply.body.dump();
        const Json& error = reply.body["errors"].at(0);
        EXPECT_TRUE(error["code"].is_string() && error["title"].is_string() && error["detail"].is_string())
            << error.dump();
    }

    QString statePath() const { return m_state.path(); }

    // Declared before api and therefore destroyed after it, as the server runs its waits on this
    // clock.
    ManualClock clock;
    std::unique_ptr<ProviderApi> api;

private:
    QTemporaryDir m_state;
    QTemporaryDir m_secrets;
    QNetworkAccessManager m_network;
};

TEST_F(ProviderApiTest, RefusesRequestsWithoutTheCurrentKey) {
    // The prefix and the longer key would pass a comparison that stops at the shorter length; the
    // wrong key differs in its last character only.
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> refused = {
        {"no header", std::nullopt},
        {"wrong key", QByteArray("Bearer KEY0123456789abcdefWXYQ")},
        {"key prefix", "Bearer " + kApiKey.left(10)},
        {"key with more", "Bearer " + kApiKey + "x"},
        {"no scheme", kApiKey},
        {"other scheme", "Basic " + kApiKey},
    };
    for (const auto& [name, authorization] : refused) {
        SCOPED_TRACE(name);
        expectError(call("GET", QStringLiteral("/v2/balance"), {}, authorization), 401);
    }
    EXPECT_EQ(call("GET", QStringLiteral("/v2/balance")).status, 200);

    // The key is read at each request, so a new one takes effect at once.
    setSecret("TELNYX_API_KEY", "a-new-key-0123456789");
    expectError(call("GET", QStringLiteral("/v2/balance")), 401);
    EXPECT_EQ(call("GET", QStringLiteral("/v2/balance"), {}, QByteArray("Bearer a-new-key-0123456789")).status, 200);
}

TEST_F(ProviderApiTest, AnswersInTheProvidersShapes) {
    api->addEndpoint(std::make_unique<EchoEndpoint>());
    const Reply balance = call("GET", QStringLiteral("/v2/balance"));
    EXPECT_EQ(balance.status, 200);
    EXPECT_EQ(balance.body["data"]["record_type"], "balance");
    EXPECT_EQ(balance.body["data"]["currency"], "USD");

    const Reply echo = call("GET", QStringLiteral("/v2/things/th-7/echo"));
    EXPECT_EQ(echo.body, (Json{{"data", {{"id", "th-7"}}}}));

    expectError(call("GET", QStringLiteral("/v2/things/th-7")), 404);
    expectError(call("GET", QStringLiteral("/v2/nothing")), 404);
    expectError(call("POST", QStringLiteral("/v2/balance"), "{}"), 405);
    expectError(call("PATCH", QStringLiteral("/provider/account"), "{not json"), 422);
    expectError(call("PATCH", QStringLiteral("/provider/account"), "[1]"), 422);
    // 5000 bytes exceed the limit of 4096, and size is judged before content: blanks are not JSON
    // either, yet the answer is 413 and not 422.
    expectError(call("PATCH", QStringLiteral("/provider/account"), QByteArray(5000, ' ')), 413);
    expectError(call("POST", QStringLiteral("/provider/failures"), R"({"path":"v2/balance"})"), 422);
}

TEST_F(ProviderApiTest, KeepsTheAccountAcrossARestart) {
    EXPECT_EQ(call("PATCH", QStringLiteral("/provider/account"),
                   R"({"balance":{"balance":"12.50","available_credit":"12.50"},"numbers":["+15550100"]})")
                  .status,
              200);
    start();
    const Reply balance = call("GET", QStringLiteral("/v2/balance"));
    EXPECT_EQ(balance.body["data"]["balance"], "12.50");
    // credit_limit is not in the patch, yet it reads "0.00" after the restart: a partial balance
    // does not remove the fields it leaves out.
    EXPECT_EQ(balance.body["data"]["credit_limit"], "0.00");
    EXPECT_EQ(api->account().data()["numbers"], Json::array({"+15550100"}));

    // A damaged file stops the stand-in instead of being replaced by an empty account.
    QFile file(QDir(statePath()).filePath(QStringLiteral("account.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"balance\":");
    file.close();
    ProviderApi::Options options;
    options.stateDir = statePath();
    ProviderApi damaged(options, clock);
    QString error;
    EXPECT_FALSE(damaged.load(&error));
    EXPECT_TRUE(error.contains(QLatin1String("account.json")));
}

TEST_F(ProviderApiTest, ScriptedFailuresCatchTheNextRequestsToTheirPath) {
    // A count of 2 covers two GETs of this path, which get 503, 503 and then 200. The request to
    // another path in between does not use up the count.
    EXPECT_EQ(call("POST", QStringLiteral("/provider/failures"), R"({"path":"/v2/balance","count":2,"status":503})")
                  .status,
              201);
    expectError(call("GET", QStringLiteral("/v2/balance")), 503);
    EXPECT_EQ(call("GET", QStringLiteral("/provider/state")).status, 200);  // other paths are not caught
    expectError(call("GET", QStringLiteral("/v2/balance")), 503);
    EXPECT_EQ(call("GET", QStringLiteral("/v2/balance")).status, 200);

    // A delay alone: the request waits on the clock, then is answered as usual.
    api->failures().script(QStringLiteral("/v2/balance"), 1, {std::nullopt, std::chrono::milliseconds(1000)});
    QNetworkReply* slow = begin("GET", QStringLiteral("/v2/balance"));
    // Advancing before the request has begun its wait would start the 1000 ms from the later time
    // and leave it hanging.
    ASSERT_TRUE(testing::pumpUntil([this] { return clock.pendingTimers() == 1; }));
    clock.advance(std::chrono::milliseconds(999));
    // The result is ignored: this only gives an answer that came too early the time to arrive
    // before the check.
    testing::pumpUntil([slow] { return slow->isFinished(); }, 50);
    EXPECT_FALSE(slow->isFinished());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(finish(slow).status, 200);

    // A delay and a status; a client that gave up meanwhile costs nothing.
    api->failures().script(QStringLiteral("/v2/balance"), 2, {500, std::chrono::milliseconds(1000)});
    QNetworkReply* abandoned = begin("GET", QStringLiteral("/v2/balance"));
    QNetworkReply* waiting = begin("GET", QStringLiteral("/v2/balance"));
    ASSERT_TRUE(testing::pumpUntil([this] { return clock.pendingTimers() == 2; }));
    abandoned->abort();
    abandoned->deleteLater();
    // Lets the server notice the closed connection while both waits are still running, so that one
    // timer ends for a client that is gone.
    testing::pumpUntil([] { return false; }, 50);
    clock.advance(std::chrono::milliseconds(1000));
    expectError(finish(waiting), 500);
    EXPECT_EQ(call("GET", QStringLiteral("/v2/balance")).status, 200);
}

TEST_F(ProviderApiTest, SignsWebhooksWithTheWebhookKeyOverTimestampAndBody) {
    FakeGateway gateway;
    api->webhooks().setTarget([&gateway] { return gateway.url(); });
    const Json payload{{"call_control_id", "v3:abc"}, {"to", "+15550100"}};
    const Reply sent = call("POST", QStringLiteral("/provider/events"),
                            QByteArray::fromStdString(
                                Json{{"channel", "voice"}, {"event_type", "call.initiated"}, {"payload", payload}}.dump()));
    EXPECT_EQ(sent.status, 202);
    WebhookDispatcher& webhooks = api->webhooks();
    // Sent by the dispatcher directly, after the voice event has been accepted, which is why the
    // voice delivery is expected at index 0.
    QCoro::Task<bool> sms = webhooks.send(webhooks.newEvent(WebhookChannel::sms, QStringLiteral("message.received"), {}));
    ASSERT_TRUE(testing::pumpUntil([&gateway] { return gateway.deliveries.size() == 2; }));

    const FakeGateway::Delivery& voice = gateway.deliveries[0];
    EXPECT_EQ(voice.function, "telnyx-voice-webhook");
    EXPECT_EQ(gateway.deliveries[1].function, "telnyx-sms-webhook");
    EXPECT_EQ(voice.timestamp, QByteArray::number(clock.now().toSecsSinceEpoch()));
    EXPECT_EQ(voice.signature, hmacSha256Hex(kWebhookKey, voice.timestamp + voice.body));
    // A signature over the body alone must differ, which proves that the timestamp is covered.
    EXPECT_NE(voice.signature, hmacSha256Hex(kWebhookKey, voice.body));
    const Json body = Json::parse(voice.body.begin(), voice.body.end());
    EXPECT_EQ(body["data"]["id"], sent.body["data"]["id"]);
    EXPECT_EQ(body["data"]["event_type"], "call.initiated");
    EXPECT_EQ(body["data"]["occurred_at"], clock.now().toString(Qt::ISODateWithMs).toStdString());
    EXPECT_EQ(body["data"]["payload"], payload);
}

TEST_F(ProviderApiTest, RetriesWithBackoffUntilDeliveredAndDeliversAnEventOnce) {
    FakeGateway gateway;
    // One status per delivery, after which the gateway accepts. With the unknown target first, the
    // four attempts fall at 0 s (no target), 1 s (500), 3 s (401) and 7 s (delivered), of which
    // three reach the gateway.
    gateway.statuses = {500, 401};
    QString target;  // unknown at first, as while the gateway is still starting
    api->webhooks().setTarget([&target] { return target; });
    WebhookDispatcher& webhooks = api->webhooks();
    const WebhookEvent event = webhooks.newEvent(WebhookChannel::voice, QStringLiteral("call.hangup"), {});
    std::optional<bool> result;
    // The lambda captures nothing because its object is gone by the end of this statement, while
    // the coroutine runs on; its arguments live in the coroutine frame. The dispatcher and the
    // result are passed by reference and must outlive it.
    auto sending = [](WebhookDispatcher& dispatcher, WebhookEvent e, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await dispatcher.send(std::move(e));
    }(webhooks, event, result);

    const auto attemptsReach = [&webhooks](std::size_t count) {
        return testing::pumpUntil([&webhooks, count] { return webhooks.attempts().size() == count; });
    };
    ASSERT_TRUE(attemptsReach(1));
    EXPECT_EQ(webhooks.attempts()[0].problem, "no webhook target");
    // The target is asked for at each attempt, so a gateway that comes up late is found by the
    // next retry.
    target = gateway.url();
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(webhooks.attempts().size(), 1U);
    clock.advance(std::chrono::milliseconds(1));  // 1 s after the first
    ASSERT_TRUE(attemptsReach(2));
    EXPECT_EQ(webhooks.attempts()[1].status, 500);
    clock.advance(std::chrono::milliseconds(2000));  // then 2 s
    ASSERT_TRUE(attemptsReach(3));
    EXPECT_EQ(webhooks.attempts()[2].status, 401);
    clock.advance(std::chrono::milliseconds(4000));  // then 4 s
    ASSERT_TRUE(testing::pumpUntil([&result] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(gateway.deliveries.size(), 3U);

    // Sent again (a repeated trigger), the delivered event does not reach the gateway a second time.
    result.reset();
    // A copy of the same event is sent. It reports true while the clock stands still and without a
    // new attempt, so the list stays at four.
    auto again = [](WebhookDispatcher& dispatcher, WebhookEvent e, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await dispatcher.send(std::move(e));
    }(webhooks, event, result);
    ASSERT_TRUE(testing::pumpUntil([&result] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    testing::pumpUntil([] { return false; }, 50);
    EXPECT_EQ(gateway.deliveries.size(), 3U);
    EXPECT_EQ(webhooks.attempts().size(), 4U);
}

TEST_F(ProviderApiTest, GivesUpAfterTheLastAttempt) {
    FakeGateway gateway;
    gateway.statuses = {500, 500, 500};
    api->webhooks().setTarget([&gateway] { return gateway.url(); });
    WebhookDispatcher& webhooks = api->webhooks();
    webhooks.setMaxAttempts(3);
    std::optional<bool> result;
    auto sending = [](WebhookDispatcher& dispatcher, WebhookEvent e, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await dispatcher.send(std::move(e));
    }(webhooks, webhooks.newEvent(WebhookChannel::sms, QStringLiteral("message.finalized"), {}), result);
    // Three attempts have two waits between them: 1000 ms and 2000 ms. After the third failure no
    // timer is set and send() gives false.
    for (const int wait : {1000, 2000}) {
        ASSERT_TRUE(testing::pumpUntil([&] { return clock.pendingTimers() == 1; }));
        clock.advance(std::chrono::milliseconds(wait));
    }
    ASSERT_TRUE(testing::pumpUntil([&result] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(gateway.deliveries.size(), 3U);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// Webhooks to a gateway that takes the connection and never answers, more than are sent at once: each
// attempt times out (after 5 s), is recorded as failed, and the stand-in keeps serving.
TEST_F(ProviderApiTest, WebhooksThatTimeOutFailAndTheStandInKeepsServing) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    api->webhooks().setTarget([&silent] { return QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()); });
    WebhookDispatcher& webhooks = api->webhooks();
    webhooks.setMaxAttempts(1);
    constexpr int kEvents = 12;
    int failed = 0;
    std::vector<QCoro::Task<>> sending;
    for (int i = 0; i < kEvents; ++i) {
        sending.push_back([](WebhookDispatcher& dispatcher, WebhookEvent e, int& out) -> QCoro::Task<> {
            // The right side is evaluated in full before out is read, so sendings that resume in
            // between do not lose a count. A send that gives false adds 1.
            out += co_await dispatcher.send(std::move(e)) ? 0 : 1;
        }(webhooks, webhooks.newEvent(WebhookChannel::sms, QStringLiteral("message.sent"), {}), failed));
    }
    // The timeouts run in real time, as the clock stands still, so this wait needs a long limit of
    // its own.
    ASSERT_TRUE(testing::pumpUntil([&failed] { return failed == kEvents; }, 30000)) << failed << " failed";
    for (const WebhookDispatcher::Attempt& attempt : webhooks.attempts()) {
        EXPECT_EQ(attempt.status, 0);
        EXPECT_FALSE(attempt.problem.isEmpty());
    }
    testing::pumpUntil([] { return false; }, 50);  // what was left to delete goes
    EXPECT_EQ(call("GET", QStringLiteral("/v2/balance")).status, 200);
}

TEST_F(ProviderApiTest, StateShowsRequestsAndAccountWithSecretsMasked) {
    api->addEndpoint(std::make_unique<TokenEndpoint>());
    const QByteArray token = "eyJtoken-abcdefghijklmnop";
    call("PATCH", QStringLiteral("/provider/account"),
         R"({"credentials":[{"id":"cr-1","sip_password":"pw-0123456789xyz","token":")" + token + R"("}]})");
    EXPECT_EQ(call("POST", QStringLiteral("/v2/things/cr-1/token"), R"({"refresh_token":")" + token + R"("})").status,
              201);
    const Reply state = call("GET", QStringLiteral("/provider/state"));
    ASSERT_EQ(state.status, 200);
    const QByteArray text = QByteArray::fromStdString(state.body.dump());
    // The four secrets enter by different ways: the account and a request body, the account alone,
    // the Authorization header, and a response.
    for (const QByteArray& secret : {token, QByteArray("pw-0123456789xyz"), kApiKey, QByteArray("minted-token-0123456789")}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    }
    const Json& data = state.body["data"];
    EXPECT_EQ(data["account"]["credentials"][0]["id"], "cr-1");
    // A masked value is four asterisks and the last four characters, so it can still be matched
    // with the original.
    EXPECT_EQ(data["account"]["credentials"][0]["token"], "****mnop");
    EXPECT_EQ(data["account"]["credentials"][0]["sip_password"], "****9xyz");
    // Only the provider's own paths are recorded: the test's calls to /provider/… are not.
    ASSERT_EQ(data["requests"].size(), 1U);
    const Json& mint = data["requests"][0];
    EXPECT_EQ(mint["method"], "POST");
    EXPECT_EQ(mint["path"], "/v2/things/cr-1/token");
    EXPECT_EQ(mint["status"], 201);
    EXPECT_EQ(mint["authorization"], "****WXYZ");
    EXPECT_EQ(mint["body"]["refresh_token"], "****mnop");
    EXPECT_EQ(mint["response"]["data"]["token"], "****6789");
}

}  // namespace
}  // namespace zelmo::telsim
