/*
 * Connects the client to a local signalling server over TLS, once trusting the server's
 * certificate and once not. The fixture generates a certificate, starts a server that presents it
 * and has that server accept one token; a test then builds a client for the server's port and logs
 * in with the same token. Trust is set on the client's socket before connecting, because the
 * handshake uses the configuration in force at that moment.
 */
#include "ringlane/telnyx_client.h"
#include "telephony_sim/signalling_server.h"
#include "telephony_sim/test_certificate.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

// Over TLS the client verifies the server as always; the test trusts its own throw-away authority.
class TlsSession : public ::testing::Test {
protected:
    void SetUp() override {
        certificate = telsim::TestCertificate::generate();
        // Skipping here also keeps the test body from running, so makeClient() does not
        // dereference the empty server.
        if (!certificate) {
            GTEST_SKIP() << "the openssl tool is not available";
        }
        server.emplace(certificate->serverConfiguration());
        ASSERT_TRUE(server->listen());
        server->acceptToken(QStringLiteral("token-1"));
    }

    // The callback keeps a reference to ready, so the counter has to outlive the client; the tests
    // declare it first.
    std::unique_ptr<TelnyxClient> makeClient(int& ready) {
        TxServerConfiguration configuration;
        configuration.host = QStringLiteral("127.0.0.1");
        configuration.port = server->port();
        auto client = std::make_unique<TelnyxClient>(configuration);
        client->onSocketMessageReceived = [&ready](const TelnyxMessage& message) {
            ready += message.socketMethod == QLatin1String("telnyx_rtc.clientReady");
        };
        client->onSocketErrorReceived = [](const TelnyxSocketError&) {};
        return client;
    }

    TokenConfig config() const {
        TokenConfig config;
        config.loginToken = QStringLiteral("token-1");
        return config;
    }

    std::optional<telsim::TestCertificate> certificate;
    std::optional<telsim::SignallingServer> server;
};

TEST_F(TlsSession, RegistersWhenTheServerCertificateIsTrusted) {
    int ready = 0;
    auto client = makeClient(ready);
    client->socket().setSslConfiguration(certificate->trustingClientConfiguration());
    client->connectWithToken(config());
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return ready == 1; }, 10000));
    EXPECT_TRUE(client->hostAddress().startsWith(QStringLiteral("wss://")));
}

TEST_F(TlsSession, RefusesAServerItDoesNotTrust) {
    int ready = 0;
    auto client = makeClient(ready);
    client->connectWithToken(config());
    // The condition stays false, so events run for the full second; a refusal shows only as
    // nothing having happened by then.
    zelmo::testing::pumpUntil([] { return false; }, 1000);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(server->loginCount(), 0);
}

}  // namespace
}  // namespace zelmo::ringlane
