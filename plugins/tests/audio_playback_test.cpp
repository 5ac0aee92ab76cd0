#include "engine_testing/desktop_services.h"
#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/audio_player_plugin.h"
#include "plugins/permissions_plugin.h"
#include "engine/plugin_registrar.h"
#include "testing/event_loop.h"

#include <QCborMap>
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
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian(value, pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    wav.append("data");
    u32(pcm.size());
    return wav + pcm;
}

class AudioPlaybackTest : public ::testing::Test {
protected:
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
    file.close();

    plugins::AudioPlayerPlugin plugin(platform);
    engine::MethodChannel player(app, QStringLiteral("zelmo/audio_player"));
    const auto created = settle(player.invokeMethod(QStringLiteral("create")));
    ASSERT_TRUE(created.ok());
    const qint64 id = created.value.toInteger();

    QStringList states;
    qint64 lastPosition = 0;
    QStringList errors;
    engine::EventChannel events(app, QStringLiteral("zelmo/audio_player/events/%1").arg(id));
    auto subscription = events.listen({}, [&](const QCborValue& event) {
        const QString type = event[QStringLiteral("type")].toString();
        if (type == QLatin1String("state")) {
            states << event[QStringLiteral("state")].toString();
        } else if (type == QLatin1String("position")) {
            lastPosition = std::max(lastPosition, event[QStringLiteral("positionMs")].toInteger());
        } else if (type == QLatin1String("error")) {
            errors << event[QStringLiteral("message")].toString();
        }
    });
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("setVolume"), QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("volume"), 0.5}})).ok());
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("setSource"), QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("source"), path}})).ok());
    ASSERT_TRUE(settle(player.invokeMethod(QStringLiteral("play"), QCborMap{{QStringLiteral("id"), id}})).ok());

    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return states.contains(QStringLiteral("completed")) || !errors.isEmpty(); }, 10000))
        << states.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(states.first(), QStringLiteral("playing"));
    EXPECT_GT(lastPosition, 200);

    EXPECT_EQ(settle(player.invokeMethod(QStringLiteral("setSource"),
                                         QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("source"), QStringLiteral("javascript:x")}}))
                  .errorCode(),
              QStringLiteral("bad_source"));
    EXPECT_TRUE(settle(player.invokeMethod(QStringLiteral("dispose"), QCborMap{{QStringLiteral("id"), id}})).ok());
    EXPECT_EQ(settle(player.invokeMethod(QStringLiteral("play"), QCborMap{{QStringLiteral("id"), id}})).errorCode(), QStringLiteral("no_player"));
}

TEST_F(AudioPlaybackTest, MicrophoneIsGrantedWhenACaptureDeviceExists) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    engine::PluginRegistrar registrar(QStringLiteral("permissions"), platform);
    zelmo_permissions_plugin_register(registrar.toRef());
    engine::MethodChannel permissions(app, QStringLiteral("zelmo/permissions"));
    const auto outcome = settle(permissions.invokeMethod(QStringLiteral("check"), QCborMap{{QStringLiteral("permission"), QStringLiteral("microphone")}}));
    EXPECT_EQ(outcome.value.toString(), QStringLiteral("granted"));
}

}  // namespace
