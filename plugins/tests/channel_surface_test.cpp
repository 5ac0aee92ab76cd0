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

#include <gtest/gtest.h>

using namespace zelmo;
using engine::testing::settle;

namespace {

class ChannelSurfaceTest : public ::testing::Test {
protected:
    ChannelSurfaceTest() { engine::BinaryMessenger::link(app, platform); }

    engine::testing::Outcome call(const QString& channel, const QString& method, const QCborValue& arguments = {}) {
        engine::MethodChannel client(app, channel);
        return settle(client.invokeMethod(method, arguments));
    }
    void registerWith(void (*registration)(ZelmoPluginRegistrarRef)) { registration(registrar.toRef()); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    engine::PluginRegistrar registrar{QStringLiteral("plugins"), platform};
};

TEST_F(ChannelSurfaceTest, UrlLauncherOpensOnlyWebMailAndPhoneLinks) {
    QList<QUrl> opened;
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
    EXPECT_EQ(opened.size(), 4);
}

TEST_F(ChannelSurfaceTest, PlaceholderChannelsAnswerPlainly) {
    registerWith(zelmo_webrtc_plugin_register);
    registerWith(zelmo_deep_links_plugin_register);
    registerWith(zelmo_permissions_plugin_register);

    EXPECT_EQ(call(QStringLiteral("zelmo/webrtc"), QStringLiteral("createPeerConnection")).errorCode(), QStringLiteral("bad_arguments"));
    const auto link = call(QStringLiteral("zelmo/deep_links"), QStringLiteral("getInitialLink"));
    ASSERT_TRUE(link.ok());
    EXPECT_TRUE(link.value.isNull());
    EXPECT_TRUE(call(QStringLiteral("zelmo/permissions"), QStringLiteral("check"),
                     QCborMap{{QStringLiteral("permission"), QStringLiteral("camera")}})
                    .error->isNotImplemented());
}

TEST_F(ChannelSurfaceTest, ConnectivityReportsKnownKinds) {
    plugins::ConnectivityPlugin plugin(platform, Clock::system());
    const auto outcome = call(QStringLiteral("zelmo/connectivity"), QStringLiteral("check"));
    ASSERT_TRUE(outcome.ok());
    QStringList kinds;
    for (const QCborValue& kind : outcome.value.toArray()) {
        kinds << kind.toString();
    }
    ASSERT_FALSE(kinds.isEmpty());
    const QStringList known{QStringLiteral("wifi"), QStringLiteral("ethernet"), QStringLiteral("mobile"),
                            QStringLiteral("bluetooth"), QStringLiteral("other"), QStringLiteral("none")};
    for (const QString& kind : kinds) {
        EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
    }
}

}  // namespace
