/*
 * Drives the host window over the stub engine and judges it by the window's visibility and by the
 * lines in the stub's log. Each test builds a window with arguments that steer the stub, opens it,
 * and then pumps the thread's messages or sends one directly. The log reader has to exist before
 * the window, because it sets the path the log is read from.
 */
#include "app_mode_setting.h"
#include "host/native_plugins.h"
#include "host/win32/host_window.h"
#include "message_pump.h"
#include "stub_log_reader.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmo::host::win32 {
namespace {

using namespace std::chrono_literals;
using testing::AppModeSetting;
using testing::pumpMessagesFor;
using testing::pumpMessagesUntil;
using testing::StubLogReader;
using Lines = std::vector<std::string>;

const WindowGeometry kGeometry{10, 10, 1280, 720};

// The host window over the stub engine, which obeys the arguments (see the stub's options) and
// logs what it was asked.
class HostWindowTest : public ::testing::Test {
protected:
    // Wires the window to the real plug-in registration and the recording title-bar callback. It
    // does not open the window; the test does, so that a failure to open can be checked as well.
    std::unique_ptr<HostWindow> windowWith(std::vector<const char*> arguments) {
        ZelmoProjectRef project = zelmo_project_create_for_data_folder("data");
        zelmo_project_set_entry_arguments(project, static_cast<int>(arguments.size()), arguments.data());
        return std::make_unique<HostWindow>(project, &registerNativePlugins, &AppModeSetting::record);
    }

    // As a fixture member it is constructed before the test body runs and outlives the windows
    // created there, which are locals.
    StubLogReader m_log;
};

TEST_F(HostWindowTest, RegistersThePluginsInOrderAndShowsTheWindowWithTheFirstFrame) {
    auto window = windowWith({});
    ASSERT_TRUE(window->open("Zelmo Call Center", kGeometry));
    EXPECT_FALSE(IsWindowVisible(window->handle())) << "hidden until the engine presents";
    // Nine registrars are expected but only eight plug-in lines below: firebase_core has no entry
    // point in the stub library and so logs none.
    EXPECT_EQ(m_log.linesAfter("registrar "),
              (Lines{"deep_links", "connectivity", "file_saver", "firebase_core", "secure_storage", "webrtc",
                     "audio_player", "permissions", "url_launcher"}));
    EXPECT_EQ(m_log.linesAfter("plugin "),
              (Lines{"deep_links deep_links", "connectivity connectivity", "file_saver file_saver",
                     "secure_storage secure_storage", "webrtc webrtc", "audio_player audio_player",
                     "permissions permissions", "url_launcher url_launcher"}))
        << "each plug-in library gets its own registrar";
    // Returns as soon as the window is visible; the ten seconds are only the upper limit.
    EXPECT_TRUE(pumpMessagesUntil([&] { return IsWindowVisible(window->handle()) != FALSE; }, 10s));
    EXPECT_TRUE(m_log.contains("frame "));
}

TEST_F(HostWindowTest, StaysHiddenWhileTheEngineHasPresentedNothing) {
    auto window = windowWith({"--defer-frame"});
    ASSERT_TRUE(window->open("Zelmo Call Center", kGeometry));
    // Messages have to be dispatched here; otherwise the window might stay hidden merely because
    // nothing was processed.
    pumpMessagesFor(500ms);
    EXPECT_FALSE(IsWindowVisible(window->handle()));
}

TEST_F(HostWindowTest, FailsToOpenAndShowsNothingWhenTheEngineGivesNoView) {
    auto window = windowWith({"--no-view"});
    EXPECT_FALSE(window->open("Zelmo Call Center", kGeometry));
    pumpMessagesFor(200ms);
    // IsWindowVisible gives FALSE both for a hidden window and for a null handle, so this holds
    // whether or not the failed open left a window behind.
    EXPECT_FALSE(IsWindowVisible(window->handle()));
    EXPECT_TRUE(m_log.linesAfter("registrar ").empty()) << "no plug-in registered without a view";
}

TEST_F(HostWindowTest, OffersMessagesToTheEngineFirst) {
    // The claimed message 0x1D is WM_FONTCHANGE, logged in decimal as 29. Exactly one of the two
    // log lines is expected in each case.
    const struct {
        const char* name;
        std::vector<const char*> arguments;
        bool fontsReloaded;
    } cases[] = {
        {"the engine leaves WM_FONTCHANGE to the host", {}, true},
        {"the engine claims WM_FONTCHANGE", {"--claim=0x1D"}, false},
    };
    for (const auto& c : cases) {
        // A new file for each case, so that a line logged in the first cannot satisfy the second.
        // The window is declared after the reader and is therefore destroyed first, while the file
        // still exists.
        StubLogReader log;
        auto window = windowWith(c.arguments);
        ASSERT_TRUE(window->open("Zelmo Call Center", kGeometry));
        SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
        EXPECT_EQ(log.contains("fonts reloaded"), c.fontsReloaded) << c.name;
        EXPECT_EQ(log.contains("claimed 29"), !c.fontsReloaded) << c.name;
    }
}

TEST_F(HostWindowTest, ClosingReleasesTheEngineBeforeTheLoopEnds) {
    auto window = windowWith({});
    ASSERT_TRUE(window->open("Zelmo Call Center", kGeometry));
    window->setQuitWhenClosed(true);
    // Posted rather than sent, so that the close is handled inside the loop below.
    PostMessageW(window->handle(), WM_CLOSE, 0, 0);
    // A timer without a window: its WM_TIMER carries the timer's id in wParam. It ends the loop
    // after ten seconds if no quit message comes, where GetMessageW would otherwise block forever.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, nullptr);
    MSG message;
    bool engineGoneAtQuit = false;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == watchdog) {
            break;
        }
        DispatchMessageW(&message);
        // Sampled after each dispatch, so the final value is what held before GetMessageW fetched
        // the quit message.
        engineGoneAtQuit = m_log.contains("engine destroyed");
    }
    KillTimer(nullptr, watchdog);
    // GetMessageW returns 0 for WM_QUIT but still fills in the message, which tells a real quit
    // from the watchdog's break.
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT)) << "the loop ended by the quit message";
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_TRUE(engineGoneAtQuit);
    EXPECT_EQ(window->handle(), nullptr);
}

}  // namespace
}  // namespace zelmo::host::win32
