/*
 * Starts the built program as a separate process on a real X display and judges it by its pictures
 * and its exit code. Each test goes the same way: start() gives the window found by the probe,
 * captureWhen() takes pictures until the expected page shows, the colours are counted, and
 * closeAndExpectCleanExit() ends the program. The pages are recognised by the amount of certain
 * colours, not by their text, so a change of theme colours has to be followed here.
 */
#include "engine_testing/desktop_services.h"
#include "host_testing/x11_window_probe.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds up the differences of the three channels: one off by 4, 4 and 3 gives 11 and counts, 4, 4
// and 4 gives 12 and does not. This lets slight rounding through but leaves out most blended edge
// pixels.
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

// One copy of the program (see host/tests/CMakeLists.txt) started as a person starts it, in a
// real X window, with its own empty home so nothing remembered on this machine shows up.
class MarlinvoxSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZELMO_REQUIRE_SERVICE("DISPLAY");
        // The probe is a member and connected when the fixture was constructed, so this only looks
        // at the outcome.
        ASSERT_TRUE(m_probe.isConnected());
        ASSERT_TRUE(m_home.isValid());
    }

    // Also runs after a failed assertion, so a program that was never asked to close does not
    // outlive its test.
    void TearDown() override {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    std::uint32_t start(const QString& copy) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Replaces a platform inherited from the test's own environment, such as offscreen, under
        // which the probe would find no window.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            environment.insert(QString::fromLatin1(variable), m_home.filePath(QString::fromLatin1(variable)));
        }
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(ZELMO_SMOKE_DIR "/%1/marlinvox").arg(copy), {QStringLiteral("--ignored-argument")});
        EXPECT_TRUE(m_program.waitForStarted());
        const auto window = m_probe.waitForMappedWindow("Zelmo Call Center", m_program.processId(), std::chrono::seconds(10));
        EXPECT_TRUE(window.has_value()) << "no window appeared";
        // 0 is no valid X window id, so the tests can use it as "no window".
        return window.value_or(0);
    }

    // Captures the window into the artefact `name` until `shows` holds for the picture (pages appear
    // a few frames after the window does), and returns the last capture.
    QImage captureWhen(std::uint32_t window, const QString& name, const std::function<bool(const QImage&)>& shows) {
        QDir().mkpath(QStringLiteral(ZELMO_ARTIFACT_DIR));
        const QString shot = QStringLiteral(ZELMO_ARTIFACT_DIR "/%1.png").arg(name);
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        QImage image;
        // Takes at least one picture. When the time runs out, the last one is returned although
        // `shows` does not hold for it, so callers have to check the content again; a null image
        // means that the capture or loading it failed.
        do {
            QThread::msleep(200);
            if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(window), shot}) != 0) {
                ADD_FAILURE() << "could not capture the window";
                return {};
            }
            image = QImage(shot);
        } while ((image.isNull() || !shows(image)) && !deadline.hasExpired());
        return image;
    }

    // The exit code means something only once the program has ended, hence the assertion on the
    // wait before it is read.
    void closeAndExpectCleanExit(std::uint32_t window) {
        m_probe.requestClose(window);
        ASSERT_TRUE(m_program.waitForFinished(5000));
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    zelmo::host::testing::X11WindowProbe m_probe;
    QTemporaryDir m_home;
    QProcess m_program;
};

const QColor kPageBackground(0xF3F5F8);
const QColor kBrand(0x0F6CBD);
const QColor kError(0xB91C1C);
const QColor kCard(0xFFFFFF);

TEST_F(MarlinvoxSmokeTest, UnconfiguredBuildShowsTheSetupPageAndExitsCleanlyWhenClosed) {
    const std::uint32_t window = start(QStringLiteral("unconfigured"));
    ASSERT_NE(window, 0u);
    const QImage image = captureWhen(window, QStringLiteral("marlinvox-setup-required"),
                                     [](const QImage& shot) { return countNear(shot, kError) > 20; });
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // Half of 1280 x 720 is 460800 pixels, which leaves room for the badge and the text.
    EXPECT_GT(countNear(image, kPageBackground), image.width() * image.height() / 2) << "the page background fills the window";
    EXPECT_GT(countNear(image, kBrand), 600) << "the brand badge is drawn";
    EXPECT_GT(countNear(image, kError), 20) << "the missing settings are listed in red";
    closeAndExpectCleanExit(window);
}

// The login card (white, in the middle) with its full-width sign-in button in the brand colour.
bool showsLoginPage(const QImage& shot) {
    // For a 1280x720 window this cuts out the square from (490, 210), of which more than 45000 of
    // the 90000 pixels have to be white. The button's colour is counted over the whole window.
    const QImage card = shot.copy(QRect(shot.width() / 2 - 150, shot.height() / 2 - 150, 300, 300));
    return countNear(shot, kBrand) > 12000 && countNear(card, kCard) > 300 * 300 / 2;
}

TEST_F(MarlinvoxSmokeTest, ConfiguredBuildStartsOnTheLoginPage) {
    const std::uint32_t window = start(QStringLiteral("configured"));
    ASSERT_NE(window, 0u);
    const QImage image = captureWhen(window, QStringLiteral("marlinvox-login"), showsLoginPage);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // Not implied by the capture, which also returns when its time is up.
    EXPECT_TRUE(showsLoginPage(image)) << "the login card with its sign-in button fills the middle of the window";
    EXPECT_EQ(countNear(image, kError), 0) << "no error is shown";
    closeAndExpectCleanExit(window);
}

}  // namespace
