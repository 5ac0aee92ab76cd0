/*
 * Builds a client on a manual clock against a signalling server on loopback and records the
 * messages, errors and log lines it produces. Two kinds of time meet here: sockets run in real
 * time and need the event loop pumped, while the client's timers move with the manual clock. Tests
 * therefore alternate between advancing the clock and waiting for a condition on the server or the
 * recorded events.
 */
#include "client_fixture.h"

#include "testing/event_loop.h"

#include <QElapsedTimer>

namespace zelmo::ringlane::testing {

void ClientFixture::SetUp() {
    // Listening comes first, because the client's configuration reads the port from the server.
    ASSERT_TRUE(server.listen());
    server.acceptToken(QStringLiteral("token-1"));
    DefaultLogger::setOutput([this](LogLevel, const QString& line) { logs << line; });
    client = std::make_unique<TelnyxClient>(serverConfiguration(), clock);
    client->onSocketMessageReceived = [this](const TelnyxMessage& message) { events.push_back(message); };
    client->onSocketErrorReceived = [this](const TelnyxSocketError& error) { errors.push_back(error); };
}

void ClientFixture::TearDown() {
    // The client goes before the log output is reset, so lines it writes while being destroyed are
    // still captured.
    client.reset();
    DefaultLogger::setOutput({});
}

TokenConfig ClientFixture::tokenConfig() const {
    TokenConfig config;
    config.loginToken = QStringLiteral("token-1");
    config.callerName = QStringLiteral("Agent");
    config.callerNumber = QStringLiteral("+15550100");
    config.autoReconnect = true;
    config.logLevel = LogLevel::all;
    return config;
}

TxServerConfiguration ClientFixture::serverConfiguration() const {
    TxServerConfiguration configuration;
    configuration.host = QStringLiteral("127.0.0.1");
    configuration.port = server.port();
    configuration.secure = false;
    return configuration;
}

bool ClientFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return zelmo::testing::pumpUntil(done, timeoutMs);
}

bool ClientFixture::waitForSent(const char* method, std::size_t count) {
    // Counts over the whole test, so a second login is waited for with 2, not 1.
    return waitFor([&] { return server.receivedWithMethod(QString::fromLatin1(method)).size() >= count; });
}

void ClientFixture::settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    // The limit lies 100 ms past the wanted time, so the elapsed time ends the wait.
    zelmo::testing::pumpUntil([&] { return timer.elapsed() >= ms; }, ms + 100);
}

void ClientFixture::advance(std::chrono::milliseconds by) {
    // In steps of a second, so that the server answers the keep-alives sent on the way, as it would
    // in real time: a connection silent for two keep-alive periods counts as dead.
    constexpr std::chrono::milliseconds kStep{1000};
    // The last step, up to a full second, is left for below: 3 s becomes two steps with 2 ms
    // pauses and one with the longer settle.
    while (by > kStep) {
        clock.advance(kStep);
        by -= kStep;
        settle(2);
    }
    clock.advance(by);
    settle();
}

int ClientFixture::readyEvents() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const TelnyxMessage& message) {
        return message.socketMethod == QLatin1String("telnyx_rtc.clientReady");
    }));
}

int ClientFixture::logLinesContaining(const QString& text) const {
    return static_cast<int>(logs.filter(text).size());
}

}  // namespace zelmo::ringlane::testing
