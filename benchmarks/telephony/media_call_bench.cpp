// Real audio calls against the telephony stand-in, which runs as its own program on loopback.
// Targets: from newInvite to the first decoded far-end audio under 150 ms (median of 10 calls), and
// to the far end's tone on the virtual speaker soon after; one established call under 15% of one
// core (this process: client, media peer and plug-in).
// Run under scripts/with-desktop-services (it needs the sound server and its virtual devices).
#include "engine_testing/sound_probe.h"
#include "run_benchmarks.h"
#include "testing/event_loop.h"

#include "engine/binary_messenger.h"
#include "platform/webrtc_client.h"
#include "plugins/webrtc_plugin.h"
#include "ringlane/peer/media_peer_factory.h"
#include "ringlane/telnyx_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using namespace zelmo;
using namespace zelmo::ringlane;
using zelmo::testing::pumpUntil;

const QString kToken = QStringLiteral("bench-token");

// The stand-in program with media on; it answers every call with its 440 Hz tone.
class StandIn {
public:
    StandIn() {
        m_process.setProgram(QStringLiteral(TELEPHONY_SIM_PATH));
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token"), kToken, QStringLiteral("--media")});
        m_process.start();
        static const QRegularExpression listening(QStringLiteral("listening on ws://127\\.0\\.0\\.1:(\\d+)"));
        QString output;
        pumpUntil([&] {
            m_process.waitForReadyRead(10);
            output += QString::fromUtf8(m_process.readAllStandardOutput());
            m_port = static_cast<quint16>(listening.match(output).captured(1).toUInt());
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        }, 5000);
    }
    ~StandIn() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    quint16 port() const { return m_port; }
    // Its CPU time so far, in seconds.
    double cpuSeconds() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly)) {
            return 0;
        }
        // utime and stime are the 14th and 15th fields; the command name before them is in brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return static_cast<double>(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A sine tone played into the virtual microphone by the sound server itself, so it costs this
// process nothing.
class MicrophoneTone {
public:
    MicrophoneTone() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-sine"), QStringLiteral("sink=vmic"),
                                              QStringLiteral("frequency=660")});
        pactl.waitForFinished();
        m_module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }
    ~MicrophoneTone() {
        if (!m_module.isEmpty()) {
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_module});
        }
    }

private:
    QString m_module;
};

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The client, registered with the stand-in, with real media peers on the real plug-in.
struct Phone {
    StandIn standIn;
    MicrophoneTone tone;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    std::optional<plugins::WebRtcPlugin> plugin;
    std::optional<WebRtcClient> webRtc;
    std::unique_ptr<TelnyxClient> client;
    std::map<QString, qint64> answeredAt;  // call id -> ms on `since`
    QElapsedTimer since;
    // What the virtual speaker plays, in 10 ms steps.
    std::optional<engine::testing::SoundProbe> speaker;

    Phone() {
        engine::BinaryMessenger::link(app, platform);
        plugin.emplace(platform);
        webRtc.emplace(app);
        since.start();
        TxServerConfiguration configuration;
        configuration.host = QStringLiteral("127.0.0.1");
        configuration.port = standIn.port();
        configuration.secure = false;
        client = std::make_unique<TelnyxClient>(configuration);
        client->setMediaPeerFactory(makeMediaPeerFactory(*webRtc, *client));
        client->onSocketMessageReceived = [this](const TelnyxMessage& message) {
            if (message.socketMethod == QLatin1String("telnyx_rtc.answer") && message.message.inviteParams) {
                answeredAt[message.message.inviteParams->callID.value_or(QString())] = since.elapsed();
            }
        };
        client->onSocketErrorReceived = [](const TelnyxSocketError&) {};
        TokenConfig config;
        config.loginToken = kToken;
        client->connectWithToken(config);
        pumpUntil([&] { return client->callReportId().has_value(); }, 5000);
        speaker.emplace("pulsesrc device=vspeaker.monitor ! level interval=10000000 post-messages=true ! fakesink sync=false");
    }
    ~Phone() {
        client.reset();
        pumpUntil([] { return false; }, 300);  // the plug-in closes what the calls left
    }
    bool registered() const { return standIn.port() != 0 && client->callReportId().has_value(); }
};

Phone* phone = nullptr;

// One outgoing call up to its first decoded far-end audio, with the moments on the way (ms).
struct SetUp {
    std::shared_ptr<Call> call;
    qint64 offerSet = -1;
    qint64 answered = -1;
    qint64 iceConnected = -1;
    qint64 connected = -1;
    qint64 firstAudio = -1;
    qint64 audible = -1;  // the far end's tone on the speaker
};

constexpr double kAudible = 0.05;

SetUp placeCall(const AudioConstraints& microphone = {}) {
    SetUp setUp;
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 start = phone->since.elapsed();
    setUp.call = phone->client->newInvite(QStringLiteral("Bench"), QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                          QString(), microphone);
    const Call& call = *setUp.call;
    phone->speaker->peak();  // what played before this call does not count
    const auto listen = [&] {
        if (setUp.audible < 0 && phone->speaker->peak() > kAudible) {
            setUp.audible = elapsed.elapsed();
        }
    };
    if (!pumpUntil([&] { return call.peer && call.peer->peerConnection(); }, 5000)) {
        return setUp;
    }
    RtcPeerConnection* connection = call.peer->peerConnection().get();
    QObject::connect(connection, &RtcPeerConnection::signalingStateChanged, [&](const QString& state) {
        if (state == QLatin1String("have-local-offer")) {
            setUp.offerSet = elapsed.elapsed();
        }
    });
    QObject::connect(connection, &RtcPeerConnection::iceConnectionStateChanged, [&](const QString& state) {
        if (setUp.iceConnected < 0 && (state == QLatin1String("connected") || state == QLatin1String("completed"))) {
            setUp.iceConnected = elapsed.elapsed();
        }
    });
    QObject::connect(connection, &RtcPeerConnection::connectionStateChanged, [&](const QString& state) {
        if (state == QLatin1String("connected")) {
            setUp.connected = elapsed.elapsed();
        }
    });
    QObject::connect(connection, &RtcPeerConnection::remoteAudioStarted, [&] { setUp.firstAudio = elapsed.elapsed(); });
    pumpUntil([&] {
        listen();
        return setUp.firstAudio >= 0 && setUp.audible >= 0;
    }, 10000);
    QObject::disconnect(connection, nullptr, nullptr, nullptr);
    if (const auto answered = phone->answeredAt.find(*call.callId); answered != phone->answeredAt.end()) {
        setUp.answered = answered->second - start;
    }
    return setUp;
}

void hangUp(const SetUp& setUp) {
    setUp.call->endCall();
    pumpUntil([] { return false; }, 300);
}

void BM_InviteToFirstRemoteAudio(benchmark::State& state) {
    if (!phone->registered()) {
        state.SkipWithError("the stand-in did not register the client");
        return;
    }
    for (auto _ : state) {
        const SetUp setUp = placeCall();
        if (setUp.firstAudio < 0) {
            state.SkipWithError("no far-end audio within 10 s");
            hangUp(setUp);
            return;
        }
        state.SetIterationTime(static_cast<double>(setUp.firstAudio) / 1000.0);
        state.counters["offer_set_ms"] = static_cast<double>(setUp.offerSet);
        state.counters["answer_in_ms"] = static_cast<double>(setUp.answered);
        state.counters["ice_connected_ms"] = static_cast<double>(setUp.iceConnected);
        state.counters["connected_ms"] = static_cast<double>(setUp.connected);
        state.counters["audible_ms"] = static_cast<double>(setUp.audible);
        hangUp(setUp);
    }
}

// Argument 1: the microphone's echo cancellation, noise suppression and gain control on (the
// default of a call); 0: all off, which shows what the processing costs.
void BM_EstablishedCallCpu(benchmark::State& state) {
    if (!phone->registered()) {
        state.SkipWithError("the stand-in did not register the client");
        return;
    }
    const bool processing = state.range(0) != 0;
    for (auto _ : state) {
        const SetUp setUp = placeCall(AudioConstraints{processing, processing, processing});
        if (setUp.firstAudio < 0) {
            state.SkipWithError("no far-end audio within 10 s");
            hangUp(setUp);
            return;
        }
        pumpUntil([] { return false; }, 1000);  // past the set-up's own work
        const double cpu = processCpuSeconds();
        const double standInCpu = phone->standIn.cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        pumpUntil([] { return false; }, 10000);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["cpu_pct_of_core"] = (processCpuSeconds() - cpu) / seconds * 100.0;
        state.counters["stand_in_cpu_pct"] = (phone->standIn.cpuSeconds() - standInCpu) / seconds * 100.0;
        hangUp(setUp);
    }
}

BENCHMARK(BM_InviteToFirstRemoteAudio)->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstablishedCallCpu)->ArgName("processing")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        fprintf(stderr, "media_call_bench needs the sound server: run it under scripts/with-desktop-services\n");
        return 1;
    }
    Phone session;
    phone = &session;
    const int status = zelmo::bench::runBenchmarks(argc, argv);
    phone = nullptr;
    return status;
}
