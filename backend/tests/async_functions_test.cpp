// Edge functions awaiting the provider, against a gateway and a stub provider in this process.
#include "in_process_gateway.h"
#include "stub_provider.h"

#include "http/caller_lanes.h"
#include "secrets/secret_store.h"

#include <base/manual_clock.h>
#include <telephony_sim/test_certificate.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace zelmo;
using namespace zelmo::gateway;
using namespace zelmo::gateway_testing;
using zelmo::testing::pumpUntil;

namespace {

// Calls functions of the in-process gateway, each call on its own connection so that many can be
// open at once; with a token, as that signed-in user.
class Caller {
public:
    explicit Caller(InProcessGateway& gateway) : m_gateway(gateway) {}

    // A QNetworkAccessManager opens just a few connections to one host at a time, so a shared one
    // would queue the calls on the client side and hide what the gateway does. The reply belongs
    // to its manager and stays valid as long as this Caller lives.
    QNetworkReply* post(const QString& function, const QByteArray& body, const QByteArray& token = {}) {
        auto& manager = *m_managers.emplace_back(std::make_unique<QNetworkAccessManager>());
        QNetworkRequest request(QUrl(m_gateway.url().toString() + QStringLiteral("/functions/v1/") + function));
        request.setRawHeader("apikey", m_gateway.anonKey());
        request.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token);
        }
        return manager.post(request, body);
    }
    // Reads the body out of the reply, so a second call on the same reply finds it empty. Text
    // that is not JSON gives a discarded value instead of an exception.
    static Json json(QNetworkReply* reply) {
        const QByteArray body = reply->readAll();
        return Json::parse(body.begin(), body.end(), nullptr, false);
    }
    // Gives 0 when no HTTP response arrived, for example after an abort.
    static int status(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

private:
    InProcessGateway& m_gateway;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_managers;
};

QByteArray tagBody(const std::string& tag) { return QByteArray::fromStdString(Json{{"tag", tag}}.dump()); }

// The file is narrowed to its owner before the value is written. The value ends with a newline,
// which must not reach the provider: the first test expects the bare key in the Authorization
// header. A failed ASSERT here leaves this helper but not the test that called it.
void writeSecret(const QString& stateDir, const QString& name, const QByteArray& value) {
    QDir(stateDir).mkpath(QStringLiteral("secrets"));
    QFile file(QDir(stateDir).filePath(QStringLiteral("secrets/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value + '\n');
}

// The order of the members matters: the secret store takes its folder from the gateway and the
// caller refers to the gateway, so the gateway is built first and destroyed last.
class AsyncFunctionsTest : public ::testing::Test {
protected:
    InProcessGateway gateway{Clock::system()};
    SecretStore secrets{gateway.stateDir()};
    StubProvider provider;
    Caller caller{gateway};
};

TEST_F(AsyncFunctionsTest, ConcurrentCallsWaitOnTheProviderWhileTheGatewayKeepsServing) {
    writeSecret(gateway.stateDir(), QStringLiteral("TELNYX_API_KEY"), "KEY-test-0001");
    ProviderHttpClient client(Clock::system(), secrets, provider.url(), {});
    gateway.functions().add(std::make_unique<ProviderEchoFunction>(client));

    // More calls than one connection pool holds, so they must not queue behind each other (each of
    // another user: one caller's calls beyond its share of the lanes do wait).
    constexpr int kCalls = 14;
    std::vector<QNetworkReply*> calls;
    for (int i = 0; i < kCalls; ++i) {
        calls.push_back(caller.post(QStringLiteral("provider-echo"), tagBody("call-" + std::to_string(i)),
                                    gateway.userToken(QStringLiteral("user-%1").arg(i))));
    }
    // The stub holds its answers, so the count reaches 14 only if all the calls are open at the
    // same time. A limit below that would leave the wait to run out.
    ASSERT_TRUE(pumpUntil([&] { return provider.held() == kCalls; })) << provider.held() << " calls reached the provider";

    // A request that needs no provider must be answered while the 14 are still held, which shows
    // that waiting calls do not block the gateway's event loop.
    QNetworkReply* meanwhile = caller.post(QStringLiteral("no-such-function"), "{}");
    ASSERT_TRUE(pumpUntil([&] { return meanwhile->isFinished(); }));
    EXPECT_EQ(Caller::status(meanwhile), 404);
    for (QNetworkReply* call : calls) {
        EXPECT_FALSE(call->isFinished());
    }

    provider.release();
    ASSERT_TRUE(pumpUntil([&] { return std::all_of(calls.begin(), calls.end(), [](auto* c) { return c->isFinished(); }); }));
    // The tag is sent to the provider and comes back in the answer, so an answer delivered to the
    // wrong call would show.
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(Caller::status(calls[i]), 200);
        const Json reply = Caller::json(calls[i]);
        const std::string tag = "call-" + std::to_string(i);
        EXPECT_EQ(reply["tag"], tag);
        EXPECT_EQ(reply["caller"], "127.0.0.1");
        EXPECT_EQ(reply["provider"]["data"]["tag"], tag);
    }
    EXPECT_EQ(provider.received().first().authorization, "Bearer KEY-test-0001");
}

// One user's slow provider calls hold that user's share of the lanes: the rest of its calls wait their
// turn, others' calls go through, and a function with lanes of its own (the softphone's token) goes
// through even while every shared lane is held.
TEST_F(AsyncFunctionsTest, OneCallersSlowCallsHoldItsShareOfTheLanesAndTheTokenHasLanesOfItsOwn) {
    writeSecret(gateway.stateDir(), QStringLiteral("TELNYX_API_KEY"), "KEY-test-0001");
    CallerLanes::Limits lanes;
    // Three shared lanes with at most two per caller: one user can fill two, and the third stays
    // free for somebody else.
    lanes.lanes = 3;
    lanes.share = 2;
    InProcessGateway laned(Clock::system(), {}, lanes);
    ProviderHttpClient client(Clock::system(), secrets, provider.url(), {});
    laned.functions().add(std::make_unique<ProviderEchoFunction>(client));
    // The same function under a second name; the last argument gives it lanes of its own.
    laned.functions().add(std::make_unique<ProviderEchoFunction>(client, QStringLiteral("token-echo"), true));
    Caller on(laned);
    const QByteArray flooder = laned.userToken(QStringLiteral("flooder"));
    const QByteArray other = laned.userToken(QStringLiteral("other"));

    std::vector<QNetworkReply*> calls;
    // Of these five calls two reach the provider, and three wait for the caller's own share.
    for (int i = 0; i < 5; ++i) {
        calls.push_back(on.post(QStringLiteral("provider-echo"), tagBody("flood"), flooder));
    }
    ASSERT_TRUE(pumpUntil([&] { return provider.held() == 2; }));
    calls.push_back(on.post(QStringLiteral("provider-echo"), tagBody("other"), other));
    ASSERT_TRUE(pumpUntil([&] { return provider.held() == 3; })) << "another user's call waited behind the flood";
    // This user holds one lane of its two, but all three shared lanes are now taken, so the call
    // waits. The token call after it goes through and makes four held: three shared and one of its
    // own.
    calls.push_back(on.post(QStringLiteral("provider-echo"), tagBody("other-2"), other));
    calls.push_back(on.post(QStringLiteral("token-echo"), tagBody("token"), other));
    ASSERT_TRUE(pumpUntil([&] { return provider.held() == 4; })) << "the token waited for a shared lane";
    // The fourth call to arrive must be the token; had other-2 slipped in, the count would be the
    // same.
    EXPECT_EQ(provider.received().last().body, tagBody("token"));
    // The condition is never true, so this just runs the event loop for 200 ms and gives a call
    // that should wait the time to show up.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(provider.held(), 4) << "more calls ran than there are lanes";

    // As the provider answers, the waiting calls take the lanes in turn, and every call is answered.
    ASSERT_TRUE(pumpUntil([&] {
        // Released again on each pass, because a call that gets a free lane is held by the stub in
        // its turn. A single release would leave the later ones waiting.
        provider.release();
        return std::all_of(calls.begin(), calls.end(), [](auto* c) { return c->isFinished(); });
    }));
    for (QNetworkReply* call : calls) {
        EXPECT_EQ(Caller::status(call), 200);
    }
    // Five from the first user, two from the other and one token make 8, so no call was lost or
    // sent twice.
    EXPECT_EQ(provider.received().size(), 8);
}

TEST_F(AsyncFunctionsTest, ClientMistakesAre400AndProviderFailures502) {
    // Listens briefly to be given a free port and then closes it, which leaves an address where
    // connections are refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();

    // One request with the provider setup it meets, and the answer expected from the gateway.
    // reachesProvider tells a mistake caught before any provider call from a failure the provider
    // itself reported.
    struct Case {
        const char* what;
        QUrl providerUrl;
        int providerStatus;
        QByteArray body;
        int status;
        const char* code;
        bool reachesProvider;
    };
    const Case cases[] = {
        {"no tag", provider.url(), 200, "{}", 400, "invalid_tag", false},
        {"not a JSON object", provider.url(), 200, "[1]", 400, "bad_request", false},
        {"provider refuses", provider.url(), 500, tagBody("x"), 502, "provider_error", true},
        {"provider unreachable", nobody, 200, tagBody("x"), 502, "provider_unreachable", false},
        {"no provider configured", QUrl(), 200, tagBody("x"), 502, "provider_unreachable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new gateway for each case, since the function is bound to a client and the client to
        // one provider address.
        InProcessGateway fresh(Clock::system());
        ProviderHttpClient client(Clock::system(), secrets, c.providerUrl, {});
        fresh.functions().add(std::make_unique<ProviderEchoFunction>(client));
        // With a short delay the stub answers by itself, as this test does not call release().
        provider.setDelay(std::chrono::milliseconds(1));
        provider.setStatus(c.providerStatus);
        // The stub is shared by the cases and its list keeps growing, so the count is compared
        // with the one before the call.
        const qsizetype before = provider.received().size();
        Caller freshCaller(fresh);
        QNetworkReply* reply = freshCaller.post(QStringLiteral("provider-echo"), c.body);
        ASSERT_TRUE(pumpUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(Caller::status(reply), c.status);
        const Json body = Caller::json(reply);
        EXPECT_EQ(body["code"], c.code);
        EXPECT_TRUE(body["error"].is_string());
        EXPECT_EQ(provider.received().size() > before, c.reachesProvider);
    }
}

TEST_F(AsyncFunctionsTest, ASilentProviderTimesOutOnTheClockAndAGoneCallerIsNotAnswered) {
    // The client alone runs on this clock, so its timeout depends on advance() and not on how long
    // the test takes.
    ManualClock clock;
    ProviderHttpClient client(clock, secrets, provider.url(), {});
    gateway.functions().add(std::make_unique<ProviderEchoFunction>(client));

    QNetworkReply* waiting = caller.post(QStringLiteral("provider-echo"), tagBody("slow"));
    QNetworkReply* leaving = caller.post(QStringLiteral("provider-echo"), tagBody("gone"));
    ASSERT_TRUE(pumpUntil([&] { return provider.held() == 2; }));
    // Drops one caller while its provider call is still open; the timeout then ends a call that
    // has nobody to answer.
    leaving->abort();

    // Pins the limit at 5000 ms: nothing may happen at 4999, and one more millisecond ends the
    // call.
    clock.advance(std::chrono::milliseconds(4999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting->isFinished());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(pumpUntil([&] { return waiting->isFinished(); }));
    EXPECT_EQ(Caller::status(waiting), 502);
    EXPECT_EQ(Caller::json(waiting)["code"], "provider_unreachable");
    provider.release();  // answers nobody: both calls have ended
}

// Over https the provider's certificate is verified: one signed by the CA file the client was given is
// trusted, while without that file (the system authorities only) the handshake fails and nothing is sent.
TEST_F(AsyncFunctionsTest, HttpsTrustsOnlyTheGivenAuthority) {
    const auto certificate = telsim::TestCertificate::generate();
    if (!certificate) {
        GTEST_SKIP() << "the openssl tool is not available";
    }
    QTemporaryDir folder;
    const QString caFile = folder.filePath(QStringLiteral("provider-ca.pem"));
    QFile ca(caFile);
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    // Written and closed before a client is given the path, so the whole certificate is on disk
    // when it is read.
    ca.write(certificate->certificate().toPem());
    ca.close();
    // Handing the TLS server to the stub as its parent ties its lifetime to the stub's.
    auto* tls = new QSslServer(&provider);
    tls->setSslConfiguration(certificate->serverConfiguration());
    ASSERT_TRUE(tls->listen(QHostAddress::LocalHost, 0));
    provider.bind(tls);
    provider.setDelay(std::chrono::milliseconds(1));
    const QUrl https(QStringLiteral("https://127.0.0.1:%1").arg(tls->serverPort()));

    // The received counts add up over the cases, so their order matters: the refused handshake
    // must leave 0, and the accepted one then makes it 1.
    const struct {
        const char* what;
        QString caFile;
        int status;
        qsizetype received;
    } cases[] = {
        {"system authorities only", QString(), 502, 0},
        {"the test authority", caFile, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InProcessGateway fresh(Clock::system());
        ProviderHttpClient client(Clock::system(), secrets, https, c.caFile);
        fresh.functions().add(std::make_unique<ProviderEchoFunction>(client));
        Caller freshCaller(fresh);
        QNetworkReply* reply = freshCaller.post(QStringLiteral("provider-echo"), tagBody("tls"));
        ASSERT_TRUE(pumpUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(Caller::status(reply), c.status);
        EXPECT_EQ(provider.received().size(), c.received);
    }
}

}  // namespace
