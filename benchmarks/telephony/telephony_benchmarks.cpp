// Frames per second through the client's parse and dispatch, and login-to-ready on loopback.
#include "testing/event_loop.h"

#include "base/json.h"
#include "ringlane/telnyx_client.h"
#include "telephony_sim/signalling_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace zelmo;
using namespace zelmo::ringlane;

using zelmo::testing::pumpUntil;

struct Session {
    telsim::SignallingServer server;
    std::unique_ptr<TelnyxClient> client;
    int ready = 0;

    Session() {
        server.acceptToken(QStringLiteral("bench-token"));
        server.listen();
    }
    TokenConfig config() const {
        TokenConfig config;
        config.loginToken = QStringLiteral("bench-token");
        return config;
    }
    // May be called again on the same session: the counter goes back to 0 and a new client
    // replaces the old one, so waiting for `ready > 0` sees this login and not an earlier one.
    void connect() {
        TxServerConfiguration configuration;
        configuration.host = QStringLiteral("127.0.0.1");
        configuration.port = server.port();
        configuration.secure = false;
        ready = 0;
        client = std::make_unique<TelnyxClient>(configuration);
        client->onSocketMessageReceived = [this](const TelnyxMessage& message) {
            // Adds 1 for a matching message and 0 for others.
            ready += message.socketMethod == QLatin1String("telnyx_rtc.clientReady");
        };
        client->onSocketErrorReceived = [](const TelnyxSocketError&) {};
        client->connectWithToken(config());
    }
};

QString sdp() {
    QString text = QStringLiteral("v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                  "m=audio 9 UDP/TLS/RTP/SAVPF 111 0 8\r\nc=IN IP4 0.0.0.0\r\n");
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("a=candidate:%1 1 udp 2122260223 192.168.1.%1 5%1 typ host generation 0\r\n").arg(i);
    }
    return text + QStringLiteral("a=rtpmap:111 opus/48000/2\r\na=fingerprint:sha-256 AB:CD:EF\r\n");
}

// Any kind other than "invite" and "gateway" yields the clientReady frame, a misspelt one too.
QString frame(const char* kind) {
    const std::string which(kind);
    Json json;
    if (which == "invite") {
        json = Json{{"jsonrpc", "2.0"}, {"id", 41}, {"method", "telnyx_rtc.invite"},
                    {"params", {{"callID", "0b6a2c1e-6f4e-4a7e-9d53-5e0c2b7a9f10"}, {"sdp", sdp().toStdString()},
                                {"caller_id_name", "Caller"}, {"caller_id_number", "+15550100"},
                                {"callee_id_name", "Agent"}, {"callee_id_number", "+15550199"},
                                {"telnyx_session_id", "s-1"}, {"telnyx_leg_id", "l-1"},
                                {"telnyx_call_control_id", "cc-1"}, {"display_direction", "inbound"}}}};
    } else if (which == "gateway") {
        json = Json{{"jsonrpc", "2.0"}, {"id", "8f1c"}, {"result", {{"params", {{"state", "REGED"}, {"call_report_id", "r"}}}}}};
    } else {
        json = Json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "telnyx_rtc.clientReady"}, {"params", Json::object()}};
    }
    return QString::fromStdString(json.dump());
}

// Logs in first, then hands one prepared text straight to `onMessage`, so the loop times neither
// the socket nor the building of the JSON.
void receive(benchmark::State& state, const char* kind) {
    Session session;
    session.connect();
    if (!pumpUntil([&] { return session.ready > 0; })) {
        state.SkipWithError("the stand-in did not register the client");
        return;
    }
    const QString text = frame(kind);
    for (auto _ : state) {
        session.client->onMessage(text);
    }
    state.SetItemsProcessed(state.iterations());
    // The rate flag makes the library divide the count by the run's time: 50,000 iterations in 0.5
    // s show as 100,000 per second.
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReceiveInvite(benchmark::State& state) { receive(state, "invite"); }
void BM_ReceiveGatewayResult(benchmark::State& state) { receive(state, "gateway"); }
void BM_ReceiveClientReady(benchmark::State& state) { receive(state, "ready"); }

void BM_LoginToClientReady(benchmark::State& state) {
    Session session;
    // Timed here are making the client, connecting and waiting for clientReady; the one server
    // stays up across the iterations.
    for (auto _ : state) {
        session.connect();
        if (!pumpUntil([&] { return session.ready > 0; })) {
            state.SkipWithError("the stand-in did not register the client");
            return;
        }
        // Teardown stays off the clock; pending events are handled here too, so that they do not
        // fall into the next login.
        state.PauseTiming();
        session.client->disconnect();
        session.client.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReceiveInvite);
BENCHMARK(BM_ReceiveGatewayResult);
BENCHMARK(BM_ReceiveClientReady);
// Wall time, because a login includes waiting, which CPU time would not count.
BENCHMARK(BM_LoginToClientReady)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
