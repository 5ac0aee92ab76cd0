// How fast the telephony client finds a dead link and gets its registration back, through a
// fault-injecting relay to the signalling stand-in (in-process, loopback), on a manual clock moved in
// 100 ms steps while the event loop runs between them; figures are clock time, to the step.
// Figures:
// - black hole → found dead: over 20 black holes started at every half second of the 10-second
//   keep-alive cycle; goal at most 25 s (two keep-alive periods and a second);
// - link back → registered again: the black hole lifted at once after detection, and at varied
//   points of a longer outage (a reconnection attempt hanging, or a back-off wait running); goal 2.5 s;
// - a 30-minute idle soak with a reset every 5 minutes: registered at the end, timers, relay
//   connections and resident memory before and after.
#include "fault_relay.h"

#include "base/manual_clock.h"
#include "ringlane/telnyx_client.h"
#include "telephony_sim/signalling_server.h"
#include "testing/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zelmo;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::FaultRelay;

constexpr milliseconds kStep{100};

class Bench {
public:
    Bench() {
        server.listen();
        server.acceptToken(QStringLiteral("token-1"));
        relay = std::make_unique<FaultRelay>(server.port(), std::chrono::hours(2));
        relay->listen();
        ringlane::TxServerConfiguration configuration;
        configuration.host = QStringLiteral("127.0.0.1");
        configuration.port = relay->port();
        configuration.secure = false;
        client = std::make_unique<ringlane::TelnyxClient>(configuration, clock);
        client->onSocketMessageReceived = [this](const ringlane::TelnyxMessage& message) {
            if (message.socketMethod == QLatin1String("telnyx_rtc.clientReady")) {
                ++ready;
            }
        };
        client->onSocketErrorReceived = [this](const ringlane::TelnyxSocketError&) { ++errors; };
        ringlane::TokenConfig config;
        config.loginToken = QStringLiteral("token-1");
        config.callerName = QStringLiteral("Agent");
        config.autoReconnect = true;
        client->connectWithToken(config);
        testing::pumpUntil([&] { return ready > 0; }, 5000);
    }

    // One step of the manual clock, then the event loop for a moment.
    void step(milliseconds by = kStep) {
        clock.advance(by);
        QElapsedTimer pump;
        pump.start();
        testing::pumpUntil([&] { return pump.elapsed() >= 2; }, 50);
    }
    // Steps until `done`; the clock time it took in seconds (to the step), or none past `limit`. The
    // real time of the sockets in between (a loopback login takes a few milliseconds) is not in it.
    std::optional<double> until(const std::function<bool()>& done, milliseconds limit) {
        milliseconds spent{0};
        while (!done()) {
            if (spent >= limit) {
                return std::nullopt;
            }
            step();
            spent += kStep;
        }
        return spent.count() / 1000.0;
    }
    bool reconnecting() const { return client->connectionStatus() != ringlane::ConnectionStatus::clientReady; }

    ManualClock clock;
    telsim::SignallingServer server;
    std::unique_ptr<FaultRelay> relay;
    std::unique_ptr<ringlane::TelnyxClient> client;
    int ready = 0;
    int errors = 0;
};

void print(const char* name, std::vector<double> samples, double goal) {
    if (samples.empty()) {
        std::printf("%-44s no samples\n", name);
        return;
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s n=%2zu  min %6.2f s  median %6.2f s  max %6.2f s  (goal ≤ %.1f s)\n", name, samples.size(),
                samples.front(), samples[samples.size() / 2], samples.back(), goal);
}

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench bench;
    if (bench.ready == 0) {
        std::printf("the client never registered\n");
        return 1;
    }
    std::vector<double> detection;
    std::vector<double> backAtOnce;
    std::vector<double> backLater;
    int failures = 0;
    for (int trial = 0; trial < 20; ++trial) {
        // Black holes start at every half second of the keep-alive cycle.
        bench.step(milliseconds(500 * (trial % 20) % 10000 + 100));
        bench.relay->setMode(FaultRelay::Mode::blackHole);
        const auto found = bench.until([&] { return bench.reconnecting(); }, 60s);
        if (!found) {
            ++failures;
            bench.relay->setMode(FaultRelay::Mode::pass);
            continue;
        }
        detection.push_back(*found);
        // Lifted at once, or after an outage of 3 to 22 s more.
        const bool atOnce = trial % 2 == 0;
        if (!atOnce) {
            bench.until([] { return false; }, milliseconds(3000 + 1000 * trial));
        }
        const int readyBefore = bench.ready;
        bench.relay->setMode(FaultRelay::Mode::pass);
        const auto back = bench.until([&] { return bench.ready > readyBefore; }, 60s);
        if (!back) {
            ++failures;
            continue;
        }
        (atOnce ? backAtOnce : backLater).push_back(*back);
        bench.until([] { return false; }, 5s);  // the reconnection's own marks run out
    }
    print("black hole -> found dead", detection, 25);
    print("link back at once -> registered", backAtOnce, 2.5);
    print("link back after a longer outage -> registered", backLater, 2.5);

    // The idle soak: 30 minutes with a reset every 5 minutes.
    const int timersBefore = bench.clock.pendingTimers();
    const long memoryBefore = residentKb();
    const int readyBefore = bench.ready;
    for (int minute = 1; minute <= 30; ++minute) {
        for (int second = 0; second < 60; ++second) {
            bench.step(1s);
        }
        if (minute % 5 == 0) {
            bench.relay->setMode(FaultRelay::Mode::reset);
            bench.step();
            bench.relay->setMode(FaultRelay::Mode::pass);
        }
    }
    bench.until([&] { return !bench.reconnecting(); }, 30s);
    std::printf("soak 30 min, reset every 5 min: %s, %d registrations, timers %d -> %d, relay connections open %d, "
                "resident %ld -> %ld kB, errors %d\n",
                bench.reconnecting() ? "NOT registered" : "registered", bench.ready - readyBefore, timersBefore,
                bench.clock.pendingTimers(), bench.relay->openConnections(), memoryBefore, residentKb(), bench.errors);
    std::printf("trials that failed: %d\n", failures);
    return failures == 0 && !bench.reconnecting() ? 0 : 1;
}
