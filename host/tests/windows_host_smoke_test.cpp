/*
 * Runs the cross-built Windows programs in a WineSession and checks them from two sides: the log
 * that the stubs write, and the X display as seen by a probe and by captures. A test launches a
 * program with the log file in m_scratch, waits for its window, first paint or exit, and then
 * compares log lines picked by their prefix. The probe connects to $DISPLAY, so tests that use one
 * set that variable to the session's display first. The DPI is stored in the prefix and so
 * outlasts a single program.
 */
#include "host_testing/wine_session.h"
#include "host_testing/x11_window_probe.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmo::host::testing {
namespace {

using namespace std::chrono_literals;

const QColor kStubBlue(0x0F, 0x6C, 0xBD);
const QColor kStubGreen(0x10, 0x7C, 0x10);

// Allows a summed channel difference of up to 11, so small rounding in drawing or capture does not
// matter.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
}

// marlinvox.exe of the cross-build under Wine, beside the stub engine and the stub plug-ins (see
// host/windows/testing), which log what the program asked of them.
class WindowsHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also leaves out the test body, so a machine without Wine reports a skip
        // and not a failure.
        if (const QString missing = WineSession::missingTool(); !missing.isEmpty()) {
            GTEST_SKIP() << "not installed: " << missing.toStdString();
        }
        ASSERT_TRUE(m_wine.start()) << m_wine.error().toStdString();
        ASSERT_TRUE(m_scratch.isValid());
    }

    // Has to come before m_wine is destroyed, since the session waits for the prefix's server,
    // which does not end while a program is running.
    void TearDown() override {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    QString stubLog() const { return m_scratch.filePath(QStringLiteral("stub.log")); }

    // Reads the whole file anew on each call, as the program may still be writing to it. A file
    // that does not exist yet gives an empty list, and skipping empty parts makes last() the last
    // written line despite the final line break.
    QStringList logged() const {
        QFile file(stubLog());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Keeps the order of the log and cuts off the prefix: with "argument ", the line "argument
    // --x" gives "--x".
    QStringList loggedAfter(const QString& prefix) const {
        QStringList result;
        for (const QString& line : logged()) {
            if (line.startsWith(prefix)) {
                result << line.mid(prefix.size());
            }
        }
        return result;
    }

    // The stub's first painted frame: "WxH at X,Y" of the view on the screen.
    QString awaitFirstPaint() {
        const QDeadlineTimer deadline(30s);
        while (loggedAfter(QStringLiteral("paint ")).isEmpty() && !deadline.hasExpired() &&
               m_program.state() != QProcess::NotRunning) {
            // Serves as the pause between two looks at the log, and returns early when the program
            // ends.
            m_program.waitForFinished(50);
        }
        const QStringList paints = loggedAfter(QStringLiteral("paint "));
        return paints.isEmpty() ? QString() : paints.first();
    }

    WineSession m_wine;
    QTemporaryDir m_scratch;
    QProcess m_program;
};

TEST_F(WindowsHostTest, WindowsTestsPassUnderWine) {
    m_wine.launch(m_program, QStringLiteral("marlinvox_windows_tests.exe"), {}, QString());
    EXPECT_EQ(WineSession::exitCodeOf(m_program, 90s), 0);
}

TEST_F(WindowsHostTest, StartsWithTheArgumentsAndPluginsShowsTheFrameAndExitsCleanlyWhenClosed) {
    ASSERT_TRUE(m_wine.setLogPixels(96));
    m_wine.launch(m_program, QStringLiteral("marlinvox.exe"),
                  {QStringLiteral("--x"), QStringLiteral("a b"), QStringLiteral("Grüße")}, stubLog());
    // Has to be set before the probe is constructed, because that is when it connects.
    qputenv("DISPLAY", m_wine.display().toLatin1());
    X11WindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    // The id is that of the process started by launch(), so this relies on the window carrying the
    // same id in _NET_WM_PID.
    const auto window = probe.waitForMappedWindow("Zelmo Call Center", m_program.processId(), 30s);
    ASSERT_TRUE(window.has_value()) << "the window was never shown";
    EXPECT_FALSE(awaitFirstPaint().isEmpty());

    EXPECT_EQ(loggedAfter(QStringLiteral("run ")), QStringList{QStringLiteral("data\\assets data\\icudtl.dat data\\app.so")})
        << "paths relative to the program's folder";
    EXPECT_EQ(loggedAfter(QStringLiteral("argument ")),
              (QStringList{QStringLiteral("--x"), QStringLiteral("a b"), QStringLiteral("Grüße")}));
    EXPECT_EQ(loggedAfter(QStringLiteral("registrar ")),
              (QStringList{"deep_links", "connectivity", "file_saver", "firebase_core", "secure_storage", "webrtc",
                           "audio_player", "permissions", "url_launcher"}));

    probe.requestClose(*window);
    EXPECT_EQ(WineSession::exitCodeOf(m_program, 20s), 0);
    // Read after the exit, when the log is complete: nothing was logged after the engine's end.
    EXPECT_EQ(logged().last(), QStringLiteral("engine destroyed"));
}

TEST_F(WindowsHostTest, ClosedByTheApplicationItExitsWithZero) {
    m_wine.launch(m_program, QStringLiteral("marlinvox.exe"), {QStringLiteral("--close-after=100")}, stubLog());
    EXPECT_EQ(WineSession::exitCodeOf(m_program, 30s), 0);
    EXPECT_TRUE(logged().contains(QStringLiteral("engine destroyed")));
}

// Without a view the program gives up early, so neither a frame nor a plug-in registration may
// appear in the log.
TEST_F(WindowsHostTest, WithoutAViewItExitsWithOneAndShowsNoWindow) {
    m_wine.launch(m_program, QStringLiteral("marlinvox.exe"), {QStringLiteral("--no-view")}, stubLog());
    EXPECT_EQ(WineSession::exitCodeOf(m_program, 30s), 1);
    EXPECT_TRUE(loggedAfter(QStringLiteral("frame ")).isEmpty());
    EXPECT_TRUE(loggedAfter(QStringLiteral("registrar ")).isEmpty());
}

// The client area captured and checked: the stub's frame fills it exactly, its band and size text
// where the stub draws them.
void expectFrameFillsTheClientArea(const QImage& shot, QSize client) {
    // The places looked at below are computed from the size, so a wrong size ends the check here.
    ASSERT_EQ(shot.size(), client);
    const int w = shot.width();
    const int h = shot.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        EXPECT_TRUE(near(shot.pixelColor(corner), kStubBlue)) << "corner " << corner.x() << "," << corner.y();
    }
    // A quarter of the height plus a twentieth: 180 + 36 = 216 for a height of 720.
    const int bandMiddle = h / 4 + h / 20;
    EXPECT_TRUE(near(shot.pixelColor(0, bandMiddle), kStubGreen) && near(shot.pixelColor(w - 1, bandMiddle), kStubGreen))
        << "the band spans the width";
    QRect text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The stub's blue has a lightness of 102 and its green one of 70, so only the light
            // text passes 200. Joining the single pixels gives the box around the text, whose
            // centre is then compared.
            if (shot.pixelColor(x, y).lightness() > 200) {
                text |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(text.isEmpty()) << "the size is written";
    EXPECT_LE(std::abs(text.center().x() - w / 2), 3);
    EXPECT_LE(std::abs(text.center().y() - h / 2), 3);
}

TEST_F(WindowsHostTest, WindowIsScaledForTheDpiAndTheFrameFillsIt) {
    const struct {
        int dpi;
        QRect window;
        const char* artifact;
    } cases[] = {
        {96, {10, 10, 1280, 720}, "marlinvox-windows-stub"},
        {144, {15, 15, 1920, 1080}, "marlinvox-windows-stub-144dpi"},
        {168, {17, 17, 2240, 1260}, nullptr},
    };
    QDir().mkpath(QStringLiteral(ZELMO_ARTIFACT_DIR));
    qputenv("DISPLAY", m_wine.display().toLatin1());
    X11WindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Otherwise awaitFirstPaint() would find the previous round's line and return before this
        // program has painted.
        QFile::remove(stubLog());
        ASSERT_TRUE(m_wine.setLogPixels(c.dpi));
        m_wine.launch(m_program, QStringLiteral("marlinvox.exe"), {}, stubLog());
        const auto window = probe.waitForMappedWindow("Zelmo Call Center", m_program.processId(), 30s);
        ASSERT_TRUE(window.has_value());
        ASSERT_FALSE(awaitFirstPaint().isEmpty());

        // "frame WxH in window X,Y WxH": the view's size, and the top-level window's place and size.
        const QRegularExpressionMatch frame =
            QRegularExpression(QStringLiteral("^(\\d+)x(\\d+) in window (-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"))
                .match(loggedAfter(QStringLiteral("frame ")).value(0));
        ASSERT_TRUE(frame.hasMatch()) << logged().join(QLatin1Char('\n')).toStdString();
        // Groups 1 and 2 are the view's size, 3 to 6 the window's rectangle.
        const auto number = [&](int i) { return frame.captured(i).toInt(); };
        EXPECT_EQ(QRect(number(3), number(4), number(5), number(6)), c.window);

        if (c.artifact) {
            const QString shot = QStringLiteral(ZELMO_ARTIFACT_DIR "/%1.png").arg(QLatin1String(c.artifact));
            ASSERT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), m_wine.display(),
                                                                   QStringLiteral("-window"), QString::number(*window), shot}),
                      0);
            expectFrameFillsTheClientArea(QImage(shot), QSize(number(1), number(2)));
        }
        probe.requestClose(*window);
        // The next round reuses m_program, which can start again only after this program has
        // ended.
        EXPECT_EQ(WineSession::exitCodeOf(m_program, 20s), 0);
    }
}

}  // namespace
}  // namespace zelmo::host::testing
