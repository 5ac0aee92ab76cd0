/*
 * Drives several plug-ins from the app's side of their method channels and checks the answers an
 * app would get. Two linked messengers stand for the two sides: a call leaves through `app`,
 * reaches the plug-in on `platform`, and its value or error comes back as an `Outcome`. A test
 * either builds a plug-in directly on `platform`, which lets it pass in its own collaborators, or
 * runs the registration function through the registrar. Both must happen before the first call to
 * that channel.
 */
#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/deep_links_plugin.h"
#include "plugins/permissions_plugin.h"
#include "plugins/url_launcher_plugin.h"
#include "plugins/webrtc_plugin.h"

#include <QCborArray>
#include <QCborMap>

#include <vector>

#include <gtest/gtest.h>

using namespace zelmo;
using engine::testing::settle;

namespace {

class ChannelSurfaceTest : public ::testing::Test {
protected:
    // The body runs once both messengers have been constructed, so they are joined before a test
    // can register or call anything.
    ChannelSurfaceTest() { engine::BinaryMessenger::link(app, platform); }

    // Makes a client for the one call and keeps it until `settle` has the answer. Without
    // `arguments` the plug-in receives an undefined value, not an empty map.
    engine::testing::Outcome call(const QString& channel, const QString& method, const QCborValue& arguments = {}) {
        engine::MethodChannel client(app, channel);
        return settle(client.invokeMethod(method, arguments));
    }
    void registerWith(void (*registration)(ZelmoPluginRegistrarRef)) { registration(registrar.toRef()); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    // Declared after `platform`, which it is built on, so it is also destroyed first.
    engine::PluginRegistrar registrar{QStringLiteral("plugins"), platform};
};

TEST_F(ChannelSurfaceTest, UrlLauncherOpensOnlyWebMailAndPhoneLinks) {
    QList<QUrl> opened;
    // The opener only records the URL and claims success, so no browser or mail program starts
    // during the test.
    plugins::UrlLauncherPlugin plugin(platform, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://zelmo.example/billing", true},
        {"http://zelmo.example", true},
        {"mailto:ops@zelmo.example", true},
        {"tel:+14155552671", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"ftp://zelmo.example/x", false},
        {"https://", false},
        {"not a url at all", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QCborMap arguments{{QStringLiteral("url"), QString::fromUtf8(c.url)}};
        EXPECT_EQ(call(QStringLiteral("zelmo/url_launcher"), QStringLiteral("canLaunch"), arguments).value.toBool(), c.allowed) << c.url;
        const auto launched = call(QStringLiteral("zelmo/url_launcher"), QStringLiteral("launch"), arguments);
        EXPECT_EQ(launched.ok(), c.allowed) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(launched.errorCode(), QStringLiteral("refused")) << c.url;
        }
    }
    // Four rows are allowed and each is launched once. If `canLaunch` opened links too, this would
    // be 8, and a refused link that still reached the opener would also raise it.
    EXPECT_EQ(opened.size(), 4);
}

TEST_F(ChannelSurfaceTest, PlaceholderChannelsAnswerPlainly) {
    registerWith(zelmo_webrtc_plugin_register);
    registerWith(zelmo_deep_links_plugin_register);
    registerWith(zelmo_permissions_plugin_register);

    // The method exists but gets no argument map, so the error is about the arguments and not
    // `isNotImplemented`.
    EXPECT_EQ(call(QStringLiteral("zelmo/webrtc"), QStringLiteral("createPeerConnection")).errorCode(), QStringLiteral("bad_arguments"));
    const auto link = call(QStringLiteral("zelmo/deep_links"), QStringLiteral("getInitialLink"));
    ASSERT_TRUE(link.ok());
    // Having no link is a normal answer: success with null, unlike the permissions channel below,
    // which reports the method as not implemented.
    EXPECT_TRUE(link.value.isNull());
    EXPECT_TRUE(call(QStringLiteral("zelmo/permissions"), QStringLiteral("check"),
                     QCborMap{{QStringLiteral("permission"), QStringLiteral("camera")}})
                    .error->isNotImplemented());
}

// GStreamer starts on a worker thread once the plug-in is registered: calls made before it is up
// (all of these, in a test process of their own) wait for it and are answered in the order made.
TEST_F(ChannelSurfaceTest, WebRtcCallsMadeWhileGStreamerStartsAreAnsweredInOrder) {
    registerWith(zelmo_webrtc_plugin_register);
    engine::MethodChannel client(app, QStringLiteral("zelmo/webrtc"));
    std::vector<std::pair<QString, engine::testing::Outcome>> answered;
    // `name` and `call` are taken by value because the coroutine outlives the call that starts it.
    // The reference to `answered` lives in the lambda object, so `track` must stay in scope until
    // all the tasks have finished.
    const auto track = [&answered](QString name, QCoro::Task<QCborValue> call) -> QCoro::Task<> {
        engine::testing::Outcome outcome = co_await engine::testing::capture(std::move(call));
        answered.emplace_back(name, std::move(outcome));
    };
    QCoro::Task<> devices = track(QStringLiteral("devices"), client.invokeMethod(QStringLiteral("enumerateDevices")));
    QCoro::Task<> output = track(QStringLiteral("output"), client.invokeMethod(QStringLiteral("selectAudioOutput"),
                                                                              QCborMap{{QStringLiteral("deviceId"), QStringLiteral("no-such-sink")}}));
    QCoro::Task<> unknown = track(QStringLiteral("unknown"), client.invokeMethod(QStringLiteral("noSuchMethod"), QCborMap{}));
    // The three calls are already under way here, so the order of these awaits does not shape the
    // result; `answered` is filled in the order the replies arrive.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        co_await devices;
        co_await output;
        co_await unknown;
    }());

    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[0].first, QStringLiteral("devices"));
    EXPECT_TRUE(answered[0].second.ok());
    EXPECT_TRUE(answered[0].second.value[QStringLiteral("devices")].isArray());
    EXPECT_EQ(answered[1].first, QStringLiteral("output"));
    EXPECT_EQ(answered[1].second.errorCode(), QStringLiteral("no_device"));
    EXPECT_EQ(answered[2].first, QStringLiteral("unknown"));
    ASSERT_TRUE(answered[2].second.error);
    EXPECT_TRUE(answered[2].second.error->isNotImplemented());
}

TEST_F(ChannelSurfaceTest, ConnectivityReportsKnownKinds) {
    plugins::ConnectivityPlugin plugin(platform, Clock::system());
    const auto outcome = call(QStringLiteral("zelmo/connectivity"), QStringLiteral("check"));
    ASSERT_TRUE(outcome.ok());
    QStringList kinds;
    for (const QCborValue& kind : outcome.value.toArray()) {
        kinds << kind.toString();
    }
    // An empty list would pass the loop below without a single check. Which kinds appear depends
    // on the machine, so only their names are tested.
    ASSERT_FALSE(kinds.isEmpty());
    const QStringList known{QStringLiteral("wifi"), QStringLiteral("ethernet"), QStringLiteral("mobile"),
                            QStringLiteral("bluetooth"), QStringLiteral("other"), QStringLiteral("none")};
    for (const QString& kind : kinds) {
        EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
    }
}

}  // namespace
