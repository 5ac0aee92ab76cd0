#include "engine_testing/desktop_services.h"
#include "host_testing/x11_window_probe.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

int countNear(const QImage& image, QColor target) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - target.red()) + std::abs(c.green() - target.green()) + std::abs(c.blue() - target.blue()) < 12) {
                ++count;
            }
        }
    }
    return count;
}

// The program as a person starts it, in a real X window: an unconfigured build shows the
// setup-required page, and closing the window ends the program with 0.
TEST(MarlinvoxSmokeTest, ShowsTheSetupPageInARealWindowAndExitsCleanlyWhenClosed) {
    ZELMO_REQUIRE_SERVICE("DISPLAY");
    zelmo::host::testing::X11WindowProbe probe;
    ASSERT_TRUE(probe.isConnected());

    QProcess marlinvox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    marlinvox.setProcessEnvironment(environment);
    marlinvox.setProcessChannelMode(QProcess::ForwardedChannels);
    marlinvox.start(QStringLiteral(MARLINVOX_PATH), {QStringLiteral("--ignored-argument")});
    ASSERT_TRUE(marlinvox.waitForStarted());

    const auto window = probe.waitForMappedWindow("Zelmo Call Center", std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value()) << "no window appeared";
    QThread::msleep(400);  // let the first frames land

    QDir().mkpath(QStringLiteral(ZELMO_ARTIFACT_DIR));
    const QString shot = QStringLiteral(ZELMO_ARTIFACT_DIR "/marlinvox-setup-required.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(*window), shot}), 0);
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 720));
    EXPECT_GT(countNear(image, QColor(0xF3F5F8)), image.width() * image.height() / 2) << "the page background fills the window";
    EXPECT_GT(countNear(image, QColor(0x0F6CBD)), 600) << "the brand badge is drawn";
    EXPECT_GT(countNear(image, QColor(0xB91C1C)), 20) << "the missing settings are listed in red";

    probe.requestClose(*window);
    ASSERT_TRUE(marlinvox.waitForFinished(5000));
    EXPECT_EQ(marlinvox.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(marlinvox.exitCode(), 0);
}

}  // namespace
