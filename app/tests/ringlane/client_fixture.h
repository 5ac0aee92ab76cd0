#pragma once

#include "base/manual_clock.h"
#include "ringlane/telnyx_client.h"
#include "telephony_sim/signalling_server.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmo::ringlane::testing {

// A client on a manual clock, talking to the signalling stand-in on a free loopback port, with
// everything it reports to the application and to its log captured.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TokenConfig tokenConfig() const;
    TxServerConfiguration serverConfiguration() const;
    void connect() { client->connectWithToken(tokenConfig()); }

    // Real sockets need the event loop; time-driven steps use the manual clock.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
    bool waitForSent(const char* method, std::size_t count);
    void settle(int ms = 50);
    // Moves the manual clock and lets the network catch up.
    void advance(std::chrono::milliseconds by);

    int readyEvents() const;
    bool waitForReady(int count = 1) {
        return waitFor([&] { return readyEvents() >= count; });
    }
    bool waitForReconnecting() {
        return waitFor([&] { return client->connectionStatus() == ConnectionStatus::reconnecting; });
    }
    int logLinesContaining(const QString& text) const;

    ManualClock clock;
    telsim::SignallingServer server;
    std::unique_ptr<TelnyxClient> client;
    std::vector<TelnyxMessage> events;
    std::vector<TelnyxSocketError> errors;
    QStringList logs;
};

}  // namespace zelmo::ringlane::testing
