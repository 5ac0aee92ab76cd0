/*
 * Drives the audio player and permissions plug-ins through their channels, with playback going to
 * a sound server. The fixture links two messengers, so a call made on one side reaches the plug-in
 * on the other. PlayerEvents gathers what a player reports, while ChannelPlayer creates a player,
 * follows its events and sends it calls. The tests then pump the event loop until the gathered
 * values reach what they expect. The audio is a generated tone or a fixture file, read from disk
 * or fetched from the local HTTP server.
 */
#include "engine_testing/desktop_services.h"
#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/audio_player_plugin.h"
#include "plugins/permissions_plugin.h"
#include "engine/plugin_registrar.h"
#include "testing/event_loop.h"
#include "audio_http_server.h"
#include "base/manual_clock.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace zelmo;
using engine::testing::settle;

namespace {

// A mono 16-bit PCM WAV of a 440 Hz tone.
QByteArray toneWav(int milliseconds) {
    constexpr int rate = 16000;
    const int samples = rate * milliseconds / 1000;
    // Two bytes per sample: 400 ms at 16000 Hz makes 6400 samples and 12800 bytes.
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        // The product is a double from its first factors on, so dividing by the rate keeps the
        // fraction. The peak of 8000 is about a quarter of the 16-bit range.
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian(value, pcm.data() + 2 * i);
    }
    QByteArray wav;
    // WAV numbers are little-endian, so they are written byte by byte in that order whatever the
    // host uses.
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data header, then the samples. A 400 ms tone gives 12836.
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    // In order: chunk length 16, PCM format, one channel, sample rate, 32000 bytes per second, 2
    // bytes per frame, 16 bits per sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    wav.append("data");
    u32(pcm.size());
    return wav + pcm;
}

class AudioPlaybackTest : public ::testing::Test {
protected:
    // The link is made before a test body builds its plug-in and channels on the two messengers.
    AudioPlaybackTest() { engine::BinaryMessenger::link(app, platform); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
};

TEST_F(AudioPlaybackTest, PlaysAGeneratedToneToTheEndReportingStateAndPosition) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWav(400));
    // Closing flushes the buffered samples, so the player finds the whole file at the path.
    file.close();

    plugins::AudioPlayerPlugin plugin(platform);
    engine::MethodChannel player(app, QStringLiteral("zelmo/audio_player"));
    const auto created = settle(player.invokeMethod(QStringLiteral("create")));
    ASSERT_TRUE(created.ok());
    const qint64 id = created.value.toInteger();

    QStringList states;
    qint64 lastPosition = 0;
    QStringList errors;
    // Each player has an event channel of its own, named by its id, so "create" must have answered
    // before anyone can listen.
    engine::EventChannel events(app, QStringLiteral("zelmo/audio_player/events/%1").arg(id));
    // The handler writes to the three locals above by reference. They are declared first and so
    // outlive the subscription.
    auto subscription = events.listen({}, [&](const QCborValue& event) {
        const QString type = event[QStringLiteral("type")].toString();
        if (type == QLatin1String("state")) {
            states << event[QStringLiteral("state")].toString();
        } else if (type == QLatin1String("position")) {
            // Keeps the highest position, so a later report of a lower one cannot hide how far
            // playback got.
            lastPosition = std::max(lastPosition, event[QStringLiteral("positionMs")].toInteger());
        } else if (type == QLatin1String("error")) {
            errors << event[QStringLiteral("message")].toString();
        }
    });
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("setVolume"), QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("volume"), 0.5}})).ok());
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("setSource"), QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("source"), path}})).ok());
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("play"), QCborMap{{QStringLiteral("id"), id}})).ok());

    // An error ends the wait too, so a broken player fails the test with its message instead of
    // after the full 10 s.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return states.contains(QStringLiteral("completed")) || !errors.isEmpty(); }, 10000))
        << states.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(states.first(), QStringLiteral("playing"));
    // The tone lasts 400 ms, so this asks for a position report from its second half.
    EXPECT_GT(lastPosition, 200);

    // A refused source leaves the player in place: the dispose that follows still succeeds, and
    // only after it is the id unknown.
    EXPECT_EQ(settle(player.invokeMethod(QStringLiteral("setSource"),
                                         QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("source"), QStringLiteral("javascript:x")}}))
                  .errorCode(),
              QStringLiteral("bad_source"));
    EXPECT_TRUE(settle(player.invokeMethod(QStringLiteral("dispose"), QCborMap{{QStringLiteral("id"), id}})).ok());
    EXPECT_EQ(settle(player.invokeMethod(QStringLiteral("play"), QCborMap{{QStringLiteral("id"), id}})).errorCode(), QStringLiteral("no_player"));
}

// What one player reports on its event channel.
struct PlayerEvents {
    QStringList states;
    QStringList statuses;
    QStringList errors;
    qint64 maxPosition = 0;
    qint64 duration = 0;
    // Starts outside the range of volumes, so a wait for 0.3 cannot pass before the player has
    // reported one.
    double volume = -1;

    // The handler keeps a pointer to this object, which must therefore stay where it is and
    // outlive the subscription returned.
    std::unique_ptr<engine::EventSubscription> follow(engine::EventChannel& channel) {
        return channel.listen({}, [this](const QCborValue& event) {
            const QString type = event[QStringLiteral("type")].toString();
            if (type == QLatin1String("state")) {
                states << event[QStringLiteral("state")].toString();
            } else if (type == QLatin1String("status")) {
                statuses << event[QStringLiteral("status")].toString();
            } else if (type == QLatin1String("position")) {
                maxPosition = std::max(maxPosition, event[QStringLiteral("positionMs")].toInteger());
            } else if (type == QLatin1String("duration")) {
                duration = event[QStringLiteral("durationMs")].toInteger();
            } else if (type == QLatin1String("volume")) {
                volume = event[QStringLiteral("volume")].toDouble();
            } else if (type == QLatin1String("error")) {
                errors << event[QStringLiteral("message")].toString();
            }
        });
    }
};

// A player on the plug-in's channel, driven by method name.
class ChannelPlayer {
public:
    explicit ChannelPlayer(engine::BinaryMessenger& app) : m_channel(app, QStringLiteral("zelmo/audio_player")) {
        m_id = settle(m_channel.invokeMethod(QStringLiteral("create"))).value.toInteger();
        m_events = std::make_unique<engine::EventChannel>(app, QStringLiteral("zelmo/audio_player/events/%1").arg(m_id));
        // Listening starts before any call but "create" is sent, so the events of a load are
        // gathered from its beginning.
        m_subscription = events.follow(*m_events);
    }

    // The parameters are taken by value because the coroutine goes on after the caller's
    // temporaries are gone. With an empty key, only the player's id is sent.
    QCoro::Task<engine::testing::Outcome> invoke(QString method, QString key = {}, QCborValue value = {}) {
        QCborMap arguments{{QStringLiteral("id"), m_id}};
        if (!key.isEmpty()) {
            arguments.insert(key, value);
        }
        co_return co_await engine::testing::capture(m_channel.invokeMethod(method, arguments));
    }

    // The call's outcome, or a "no_answer" error after 25 s.
    engine::testing::Outcome call(const QString& method, const QString& key = {}, const QCborValue& value = {}) {
        std::optional<engine::testing::Outcome> outcome;
        // The lambda captures nothing, since its closure dies at the end of this statement while
        // the coroutine may still be suspended. What it needs is passed as parameters, which live
        // in the coroutine's own frame.
        [](ChannelPlayer* self, QString m, QString k, QCborValue v, std::optional<engine::testing::Outcome>* out) -> QCoro::Task<> {
            *out = co_await self->invoke(m, k, v);
        }(this, method, key, value, &outcome);
        if (!zelmo::testing::pumpUntil([&] { return outcome.has_value(); }, 25000)) {
            return {{}, engine::ChannelError(QStringLiteral("no_answer"), method)};
        }
        return *outcome;
    }

    PlayerEvents events;

private:
    engine::MethodChannel m_channel;
    qint64 m_id = 0;
    std::unique_ptr<engine::EventChannel> m_events;
    // Declared last and so destroyed first: the subscription ends before its channel and the
    // events it writes to.
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

TEST_F(AudioPlaybackTest, PlaysLinkedRecordingsWithSeekRateAndVolume) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    QFile mp3(QStringLiteral(ZELMO_AUDIO_FIXTURES "/tone_3s.mp3"));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    AudioHttpServer server;
    server.serve(QStringLiteral("/rec.wav"), {200, "audio/wav", toneWav(3000)});
    server.serve(QStringLiteral("/rec.mp3"), {200, "audio/mpeg", mp3.readAll()});
    plugins::AudioPlayerPlugin plugin(platform);

    // Both links carry a query, so the plug-in meets addresses that do not end in the file's
    // extension. Each pass makes a new player and so starts with empty events.
    for (const QString& path : {QStringLiteral("/rec.wav?token=abc"), QStringLiteral("/rec.mp3?token=abc")}) {
        SCOPED_TRACE(path.toStdString());
        ChannelPlayer player(app);
        ASSERT_TRUE(player.call(QStringLiteral("load"), QStringLiteral("source"), server.url(path).toString()).ok());
        // Checked without pumping any further: "ready" has to be reported by the time the load
        // call answers.
        EXPECT_EQ(player.events.statuses.last(), QStringLiteral("ready")) << player.events.statuses.join(',').toStdString();
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return player.events.duration > 0; }));

        // Allows 2800 to 3200 ms for the three-second recordings.
        EXPECT_NEAR(player.events.duration, 3000, 200);
        EXPECT_TRUE(player.events.states.isEmpty()) << "loading must not start playback";

        ASSERT_TRUE(player.call(QStringLiteral("setVolume"), QStringLiteral("volume"), 0.3).ok());
        // The call's answer and the volume event are separate, so the test waits for the event
        // too. It compares within 0.01, since the value need not come back exactly.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return std::abs(player.events.volume - 0.3) < 0.01; }));
        ASSERT_TRUE(player.call(QStringLiteral("setRate"), QStringLiteral("rate"), 1.5).ok());
        ASSERT_TRUE(player.call(QStringLiteral("play")).ok());
        // The seek is sent only once playback is seen to move, so it acts on a running player.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return player.events.maxPosition > 100; }));
        // Playing at 1.5x would need more than a second to get there: only the seek does it this fast.
        ASSERT_TRUE(player.call(QStringLiteral("seek"), QStringLiteral("positionMs"), 2000).ok());
        // From about 100 ms, the 1900 ms left to the target would take some 1267 ms at 1.5x, well
        // over the 700 ms allowed.
        EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return player.events.maxPosition >= 2000; }, 700));
        EXPECT_GE(player.events.maxPosition, 2000);
        // Qt 6.4's GStreamer player now and then loses the end of an MP3 streamed over HTTP after a seek;
        // the plug-in's end watch covers that (its own tests), but how far the position gets first varies
        // on a loaded machine, so the end is checked on the WAV link. The second left plays in real time
        // through the sound server, which a fully loaded machine can hold back for seconds.
        if (path.startsWith(QStringLiteral("/rec.wav"))) {
            ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return player.events.states.contains(QStringLiteral("completed")); }, 15000))
                << player.events.states.join(',').toStdString() << " at " << player.events.maxPosition << " ms";
            EXPECT_TRUE(player.events.statuses.contains(QStringLiteral("completed")));
        }
        EXPECT_TRUE(player.events.errors.isEmpty()) << player.events.errors.join(',').toStdString();
    }
}

TEST_F(AudioPlaybackTest, LoadFailsWithThePlayersErrorOrAfterItsTimeLimit) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    AudioHttpServer server;
    // Status and content type both promise audio, so this failure has to come from the body,
    // unlike the 404 next to it.
    server.serve(QStringLiteral("/page"), {200, "audio/mpeg", QByteArray("<html>no audio here</html>").repeated(40)});
    server.serve(QStringLiteral("/gone"), {404, "text/plain", "gone"});
    AudioHttpServer::Reply silent{200, "audio/wav", toneWav(1000)};
    // Sends the head and none of the body, so the connection is answered and then stays silent.
    silent.stallAfter = 0;
    server.serve(QStringLiteral("/silent"), silent);
    ManualClock clock;
    // The load's time limit runs on the test's clock, so its 20 seconds pass by advancing that
    // clock and not by waiting.
    plugins::AudioPlayerPlugin plugin(platform, clock);

    for (const QString& path : {QStringLiteral("/page"), QStringLiteral("/gone")}) {
        ChannelPlayer player(app);
        const auto outcome = player.call(QStringLiteral("load"), QStringLiteral("source"), server.url(path).toString());
        EXPECT_EQ(outcome.errorCode(), QStringLiteral("load_failed")) << path.toStdString();
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.error->message().isEmpty());
    }

    ChannelPlayer player(app);
    std::optional<engine::testing::Outcome> outcome;
    // Uses invoke() because call() would pump until an answer came, and this answer needs the
    // clock advanced first.
    [](ChannelPlayer* p, QString source, std::optional<engine::testing::Outcome>* out) -> QCoro::Task<> {
        *out = co_await p->invoke(QStringLiteral("load"), QStringLiteral("source"), source);
    }(&player, server.url(QStringLiteral("/silent")).toString(), &outcome);
    // Makes sure that the load has reached the server before its silence is taken to mean
    // anything.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return server.requests().contains(QStringLiteral("GET /silent")); }));
    // The condition is never true, so this runs the event loop for the full 300 ms and gives a
    // wrong early answer time to show up.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(outcome.has_value()) << "a source that sends nothing is not ready";
    clock.advance(std::chrono::seconds(20));
    // Advancing the clock may only queue the answer, so the event loop is pumped until it arrives.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->errorCode(), QStringLiteral("load_failed"));
    EXPECT_EQ(outcome->error->message(), QStringLiteral("The audio did not load within 20 seconds."));
}

TEST_F(AudioPlaybackTest, MicrophoneIsGrantedWhenACaptureDeviceExists) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    engine::PluginRegistrar registrar(QStringLiteral("permissions"), platform);
    // Goes through the C entry point, so the registration is tested along with the handler. The
    // registrar takes over the plug-in and must stay alive while calls are made.
    zelmo_permissions_plugin_register(registrar.toRef());
    engine::MethodChannel permissions(app, QStringLiteral("zelmo/permissions"));
    const auto outcome = settle(permissions.invokeMethod(QStringLiteral("check"), QCborMap{{QStringLiteral("permission"), QStringLiteral("microphone")}}));
    EXPECT_EQ(outcome.value.toString(), QStringLiteral("granted"));
}

}  // namespace
