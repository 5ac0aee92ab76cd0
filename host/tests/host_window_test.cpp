/*
 * Runs the Qt host window in this process against the engine and the real plug-ins. Most cases go
 * through HostRunner::run() with an ObservedWindow, which can refuse its native window and closes
 * itself soon after being shown, so the event loop ends without a user. What happened is left in
 * g_registered and ObservedWindow::revealed, which runWith() resets before each run. The last case
 * opens a QtHostWindow directly, to look at it before it is shown.
 */
#include "engine/engine.h"
#include "host/host_runner.h"
#include "host/native_plugins.h"
#include "host/qt_host_window.h"
#include "testing/event_loop.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zelmo::host;

namespace {

const char* const kTestAppFolder = ENGINE_TEST_APP_DIR;

QStringList g_registered;

// The real plug-ins, observed: records the registration order the engine saw.
void registerAndRecord(ZelmoEngineRef engine) {
    registerNativePlugins(engine);
    // Read back after registration, so the list holds the engine's own order; the cast relies on
    // the reference being the address of an Engine.
    g_registered = reinterpret_cast<zelmo::engine::Engine*>(engine)->registeredPlugins();
}

// A Qt window whose native window can be refused, and which notes when it is shown.
class ObservedWindow : public QtHostWindow {
public:
    ObservedWindow(ZelmoProjectRef project, bool nativeWindowFails)
        : QtHostWindow(project, &registerAndRecord), m_fails(nativeWindowFails) {}

    // Static, because the window is made inside HostRunner::run() and the tests get no hold of the
    // object.
    static inline bool revealed = false;

protected:
    bool createNativeWindow(const std::string& title, const WindowGeometry& physical) override {
        return !m_fails && QtHostWindow::createNativeWindow(title, physical);
    }
    void reveal() override {
        revealed = true;
        QtHostWindow::reveal();
        // The user closes the window as soon as it is up.
        QTimer::singleShot(50, widget(), [w = widget()] { w->close(); });
    }

private:
    bool m_fails;
};

int runWith(const char* dataFolder, bool nativeWindowFails, std::vector<std::string> arguments = {}) {
    ObservedWindow::revealed = false;
    g_registered.clear();
    return HostRunner::run(arguments, dataFolder, [nativeWindowFails](ZelmoProjectRef project) {
        return std::make_unique<ObservedWindow>(project, nativeWindowFails);
    });
}

TEST(HostWindowTest, RunsUntilTheWindowClosesThenExitsWithZero) {
    EXPECT_EQ(runWith(kTestAppFolder, false, {"--anything"}), 0);
    EXPECT_TRUE(ObservedWindow::revealed);
    EXPECT_EQ(g_registered, (QStringList{"deep_links", "connectivity", "file_saver", "firebase_core", "secure_storage",
                                         "webrtc", "audio_player", "permissions", "url_launcher"}));
}

// The empty list also shows that plug-ins are not registered before the native window exists.
TEST(HostWindowTest, ExitsWithOneWithoutALoopWhenTheWindowCannotBeCreated) {
    EXPECT_EQ(runWith(kTestAppFolder, true), 1);
    EXPECT_FALSE(ObservedWindow::revealed);
    EXPECT_TRUE(g_registered.isEmpty());
}

TEST(HostWindowTest, ExitsWithOneAndNeverShowsAWindowWhenTheEngineCannotStart) {
    EXPECT_EQ(runWith("/nonexistent/data", false), 1);
    EXPECT_FALSE(ObservedWindow::revealed);
}

TEST(HostWindowTest, WindowStaysHiddenUntilTheApplicationsFirstFrame) {
    // The stand-in application shows nothing until asked, so no frame comes and the window stays hidden.
    ZelmoProjectRef project = zelmo_project_create_for_data_folder(kTestAppFolder);
    const char* argv[] = {"--defer-content"};
    zelmo_project_set_entry_arguments(project, 1, argv);
    QtHostWindow window(project, &registerNativePlugins);
    ASSERT_TRUE(window.open("Zelmo Call Center", {10, 10, 1280, 720}));
    EXPECT_FALSE(zelmo::testing::pumpUntil([&] { return window.widget()->isVisible(); }, 200));
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("Zelmo Call Center"));
    // The expected size is scaled to physical pixels and then divided back into Qt's logical ones:
    // with 144 DPI and a ratio of 1.5, 1280 becomes 1920 and then 1280 again.
    EXPECT_EQ(window.widget()->size(), QSize(1280, 720) * (zelmo_get_dpi_for_screen(window.widget()->screen()) / 96.0) /
                                           window.widget()->devicePixelRatioF());
}

}  // namespace
