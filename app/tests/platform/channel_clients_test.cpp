/*
 * Checks the platform clients by playing the plug-in side of their channels in the same process.
 * Two linked messengers stand for the two ends: clients are built on one, and the test's method
 * and event handlers sit on the other. Calls travel from client to handler and come back as a
 * value or a channel error, while events pushed into a sink come out as Qt signals. Handlers are
 * installed before the client is used, and since delivery is asynchronous the tests wait with
 * QCoro::waitFor or pumpUntil before they compare.
 */
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "platform/audio_player_client.h"
#include "platform/connectivity_client.h"
#include "platform/file_saver_client.h"
#include "platform/secure_storage_client.h"
#include "platform/url_launcher_client.h"
#include "testing/event_loop.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// The plug-in side is played by handlers written against the documented channel contracts.
class ChannelClientsTest : public ::testing::Test {
protected:
    // Joins the two ends, so that what a client sends on one messenger reaches the handlers
    // registered on the other.
    ChannelClientsTest() { engine::BinaryMessenger::link(app, platform); }

    // Runs the event loop until the task is done and hands back its value, which lets a plain test
    // body call coroutines. The task is moved because it cannot be copied.
    template <typename T>
    T await(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }

    // As fixture members the messengers outlive the channels and clients, which are locals of the
    // test bodies and refer to them.
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
};

// Stores the code of a channel error and lets other exceptions pass. If the task succeeds, the
// code stays untouched, so a caller that starts with an empty string fails its comparison. The
// string must live until the task has finished.
QCoro::Task<> expectChannelError(QCoro::Task<> task, QString* code) {
    try {
        co_await task;
    } catch (const engine::ChannelError& error) {
        *code = error.code();
    }
}

TEST_F(ChannelClientsTest, SecureStorageClientSpeaksTheStorageContract) {
    QHash<QString, QString> store;
    // The handler captures this by reference, so setting it later makes every following call fail
    // without installing a new handler.
    bool locked = false;
    engine::MethodChannel plugin(platform, QStringLiteral("zelmo/secure_storage"));
    plugin.setMethodCallHandler([&](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        if (locked) {
            throw engine::ChannelError(QStringLiteral("unavailable"), QStringLiteral("timed out"));
        }
        const QString key = call.argument(QStringLiteral("key")).toString();
        if (call.method == QLatin1String("write")) {
            store.insert(key, call.argument(QStringLiteral("value")).toString());
        } else if (call.method == QLatin1String("delete")) {
            store.remove(key);
        } else if (call.method == QLatin1String("read")) {
            // A missing key is answered with null, not with an empty string, so the client can
            // tell "nothing stored" apart from an empty value and return nullopt.
            co_return store.contains(key) ? QCborValue(store.value(key)) : QCborValue(QCborValue::Null);
        }
        co_return QCborValue(QCborValue::Null);
    });
    SecureStorageClient client(app);

    await(client.write(QStringLiteral("remembered_pw_a@b.c"), QStringLiteral("pw")));
    EXPECT_EQ(await(client.read(QStringLiteral("remembered_pw_a@b.c"))), QStringLiteral("pw"));
    // The client's remove goes out as the method "delete"; the read after it shows that the entry
    // is gone from the store.
    await(client.remove(QStringLiteral("remembered_pw_a@b.c")));
    EXPECT_EQ(await(client.read(QStringLiteral("remembered_pw_a@b.c"))), std::nullopt);

    // From here the handler throws, and the error has to cross the channel and reach the awaiting
    // caller with its code intact.
    locked = true;
    QString code;
    QCoro::waitFor(expectChannelError(client.remove(QStringLiteral("k")), &code));
    EXPECT_EQ(code, QStringLiteral("unavailable"));
}

TEST_F(ChannelClientsTest, FileSaverAndUrlLauncherClientsPassTheirArguments) {
    QCborMap saved;
    engine::MethodChannel saver(platform, QStringLiteral("zelmo/file_saver"));
    saver.setMethodCallHandler([&](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        // Keeps the arguments as they arrived, so the bytes and the extension can be checked after
        // the call has returned.
        saved = call.arguments.toMap();
        co_return QStringLiteral("/home/agent/Downloads/report.csv");
    });
    engine::MethodChannel launcher(platform, QStringLiteral("zelmo/url_launcher"));
    launcher.setMethodCallHandler([](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        // Only https addresses are accepted. The others are answered with an error and not with
        // false, so the client has to raise it.
        if (call.argument(QStringLiteral("url")).toString().startsWith(QLatin1String("https:"))) {
            co_return true;
        }
        throw engine::ChannelError(QStringLiteral("refused"), QString());
    });

    FileSaverClient files(app);
    EXPECT_EQ(await(files.saveFile(QStringLiteral("report"), QStringLiteral("csv"), QByteArray("a,b\n"))),
              QStringLiteral("/home/agent/Downloads/report.csv"));
    EXPECT_EQ(saved.value(QStringLiteral("bytes")).toByteArray(), QByteArray("a,b\n"));
    EXPECT_EQ(saved.value(QStringLiteral("extension")).toString(), QStringLiteral("csv"));

    UrlLauncherClient links(app);
    EXPECT_TRUE(await(links.launch(QUrl(QStringLiteral("https://portal.example/billing")))));
    QString code;
    // Wraps the call because launch returns a value while expectChannelError takes a task without
    // one. The lambda has a name so that its captures stay alive while the coroutine runs.
    auto refused = [&]() -> QCoro::Task<> { co_await links.launch(QUrl(QStringLiteral("file:///etc/passwd"))); };
    QCoro::waitFor(expectChannelError(refused(), &code));
    EXPECT_EQ(code, QStringLiteral("refused"));
}

TEST_F(ChannelClientsTest, EventClientsTurnEventsIntoSignals) {
    engine::MethodChannel players(platform, QStringLiteral("zelmo/audio_player"));
    players.setMethodCallHandler([](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        // The id returned for "create" decides which event channel the client listens to: 7 leads
        // to "zelmo/audio_player/events/7", the name registered below.
        co_return call.method == QLatin1String("create") ? QCborValue(7) : QCborValue(QCborValue::Null);
    });
    std::shared_ptr<engine::EventSink> playerSink;
    engine::EventChannel playerEvents(platform, QStringLiteral("zelmo/audio_player/events/7"));
    playerEvents.setStreamHandler([&](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { playerSink = sink; });
    std::shared_ptr<engine::EventSink> networkSink;
    engine::EventChannel networkEvents(platform, QStringLiteral("zelmo/connectivity/events"));
    networkEvents.setStreamHandler([&](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { networkSink = sink; });

    AudioPlayerClient player(app);
    QSignalSpy states(&player, &AudioPlayerClient::stateChanged);
    QSignalSpy positions(&player, &AudioPlayerClient::positionChanged);
    QSignalSpy statuses(&player, &AudioPlayerClient::statusChanged);
    QSignalSpy volumes(&player, &AudioPlayerClient::volumeChanged);
    QCoro::waitFor(player.create());
    // The sink exists only once the client has started to listen, so no event can be pushed before
    // this wait ends.
    ASSERT_TRUE(pumpUntil([&] { return playerSink != nullptr; }));
    playerSink->success(QCborMap{{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("state"), QStringLiteral("playing")}});
    playerSink->success(QCborMap{{QStringLiteral("type"), QStringLiteral("position")}, {QStringLiteral("positionMs"), 1500}});
    playerSink->success(QCborMap{{QStringLiteral("type"), QStringLiteral("status")}, {QStringLiteral("status"), QStringLiteral("buffering")}});
    playerSink->success(QCborMap{{QStringLiteral("type"), QStringLiteral("volume")}, {QStringLiteral("volume"), 0.25}});

    ConnectivityClient network(app);
    QSignalSpy changes(&network, &ConnectivityClient::changed);
    network.watch();
    ASSERT_TRUE(pumpUntil([&] { return networkSink != nullptr; }));
    networkSink->success(QCborArray{QStringLiteral("none")});

    // The state and status events were pushed before the volume on the same channel, so the wait
    // does not name them.
    ASSERT_TRUE(pumpUntil([&] { return positions.count() == 1 && volumes.count() == 1 && changes.count() == 1; }));
    EXPECT_EQ(statuses.at(0).at(0).toString(), QStringLiteral("buffering"));
    EXPECT_EQ(volumes.at(0).at(0).toDouble(), 0.25);
    EXPECT_EQ(states.at(0).at(0).toString(), QStringLiteral("playing"));
    EXPECT_EQ(positions.at(0).at(0).toLongLong(), 1500);
    // The event's array arrives as a list of strings, the form isOnline takes: "none" alone means
    // offline, while "wifi" means online.
    const QStringList kinds = changes.at(0).at(0).toStringList();
    EXPECT_FALSE(ConnectivityClient::isOnline(kinds));
    EXPECT_TRUE(ConnectivityClient::isOnline({QStringLiteral("wifi")}));
}

// Every telephony client made for a new registration watches the same connectivity client anew:
// the stream must survive being started over, with the kinds of the moment first.
TEST_F(ChannelClientsTest, ConnectivityWatchedAgainKeepsItsStream) {
    std::shared_ptr<engine::EventSink> sink;
    int listens = 0;
    int cancels = 0;
    engine::EventChannel events(platform, QStringLiteral("zelmo/connectivity/events"));
    events.setStreamHandler(
        [&](const QCborValue&, std::shared_ptr<engine::EventSink> next) {
            ++listens;
            sink = next;
            // Sends an event as soon as a listener arrives, so each watch yields one change and
            // two watches yield two.
            sink->success(QCborArray{QStringLiteral("ethernet")});
        },
        [&] {
            // Dropping the sink here makes a cancel that comes too late visible: it would clear
            // the sink the second watch had just received.
            ++cancels;
            sink.reset();
        });

    ConnectivityClient network(app);
    QSignalSpy changes(&network, &ConnectivityClient::changed);
    network.watch();
    network.watch();
    ASSERT_TRUE(pumpUntil([&] { return listens == 2 && changes.count() == 2; }));
    pumpUntil([] { return false; }, 100);  // a late cancel would land here
    ASSERT_NE(sink, nullptr) << "the second watch was cancelled by the first one's end";
    // The single cancel belongs to the first watch and has to come before the second listen, since
    // the sink is still set.
    EXPECT_EQ(cancels, 1);
    // Proves that the stream still delivers after the restart, beyond the events sent on
    // listening.
    sink->success(QCborArray{QStringLiteral("none")});
    ASSERT_TRUE(pumpUntil([&] { return changes.count() == 3; }));
    EXPECT_EQ(changes.at(2).at(0).toStringList(), QStringList{QStringLiteral("none")});
}

}  // namespace
