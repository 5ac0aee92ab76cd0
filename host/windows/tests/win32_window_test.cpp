/*
 * Exercises real windows: content layout and focus, the lifetime of the window class, and the
 * title bar's response to theme messages. Messages are sent synchronously to windows of the same
 * thread, so results can be checked at once without a message loop. The theme test reads the calls
 * from the shared static record.
 */
#include "app_mode_setting.h"
#include "host/win32/win32_window.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace zelmo::host::win32 {
namespace {

using testing::AppModeSetting;

// Asks the system by class name, so the answer reflects the actual registration rather than any
// bookkeeping in the window code.
bool classRegistered() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kClassName, &windowClass) != FALSE;
}

RECT clientOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// Where `child` lies in its parent's client coordinates.
RECT placeOf(HWND child) {
    RECT place{};
    GetWindowRect(child, &place);
    // Converts from screen coordinates. A RECT is laid out as two POINTs, so a count of 2 maps
    // both corners in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// RECT has no equality operator; an array can be compared, and a failure prints all four edges.
std::array<LONG, 4> edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// A window with a plain child as its content.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Create(L"Zelmo Call Center", {10, 10, 640, 480}));
        // Created at 10 by 10, so it can fill the client area only if attaching resizes it.
        m_content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_window.handle(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        m_window.AttachContent(m_content);
    }

    Win32Window m_window;
    HWND m_content = nullptr;
};

TEST_F(Win32WindowTest, ContentFillsTheClientAreaThroughResizesAndDpiChanges) {
    EXPECT_EQ(edges(placeOf(m_content)), edges(clientOf(m_window.handle()))) << "on attaching";

    // SetWindowPos delivers WM_SIZE before it returns, so the content can be measured straight
    // away.
    SetWindowPos(m_window.handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(edges(placeOf(m_content)), edges(clientOf(m_window.handle()))) << "after WM_SIZE";

    RECT suggested{50, 60, 50 + 1920, 60 + 1080};
    // Carries the new DPI for both axes, 144 being 150 % of 96, and a pointer to the suggested
    // rectangle. SendMessageW returns only after handling, so a pointer to a local is enough.
    SendMessageW(m_window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(m_window.handle(), &now);
    EXPECT_EQ(edges(now), edges(suggested)) << "the suggested rectangle is applied";
    EXPECT_EQ(edges(placeOf(m_content)), edges(clientOf(m_window.handle()))) << "the content follows the DPI change";
}

TEST_F(Win32WindowTest, ActivationGivesTheContentTheFocus) {
    m_window.Reveal();
    // Puts the focus on the window itself first, and the assertion confirms that the content lacks
    // it. The final check can then pass only if the activation moved the focus.
    SetFocus(m_window.handle());
    ASSERT_NE(GetFocus(), m_content);
    SendMessageW(m_window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), m_content);
}

TEST(Win32WindowClassTest, IsRegisteredOnceAndUnregisteredWithTheLastWindow) {
    // Holds only while no other Win32Window object in the process keeps the class registered.
    ASSERT_FALSE(classRegistered());
    {
        auto first = std::make_unique<Win32Window>();
        Win32Window second;
        ASSERT_TRUE(first->Create(L"first", {0, 0, 100, 100}));
        ASSERT_TRUE(second.Create(L"second", {0, 0, 100, 100}));
        EXPECT_TRUE(classRegistered());
        // Destroys the first object while the second lives on. The class follows the lifetime of
        // the objects, not of their windows: closing the second leaves it registered, so the same
        // object can create a window again.
        first.reset();
        EXPECT_TRUE(classRegistered()) << "a window is still alive";
        second.Close();
        EXPECT_TRUE(classRegistered()) << "closed, but the window object is still alive";
        EXPECT_TRUE(second.Create(L"again", {0, 0, 100, 100}));
    }
    EXPECT_FALSE(classRegistered());
}

TEST(Win32WindowThemeTest, TitleBarFollowsAppModeSwitchesAndAccentChanges) {
    // Declared before the window, so the record starts empty and the registry value is removed
    // only after the window is gone.
    AppModeSetting setting;
    setting.setDword(1);
    Win32Window window(&AppModeSetting::record);
    ASSERT_TRUE(window.Create(L"Zelmo Call Center", {10, 10, 640, 480}));
    EXPECT_EQ(AppModeSetting::darkModeCalls, std::vector<BOOL>{FALSE}) << "at creation";

    setting.setDword(0);
    SendMessageW(window.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_EQ(AppModeSetting::darkModeCalls, (std::vector<BOOL>{FALSE, TRUE})) << "app mode switched";

    // The text in lParam names the area that changed. The app mode is still dark, so needlessly
    // applying the theme again would show as a third entry.
    SendMessageW(window.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(AppModeSetting::darkModeCalls.size(), 2u) << "another setting changed";

    // Writing the value sends no message by itself, so the third entry can come only from the
    // accent colour message below.
    setting.setDword(1);
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(AppModeSetting::darkModeCalls, (std::vector<BOOL>{FALSE, TRUE, FALSE})) << "accent colour changed";
}

}  // namespace
}  // namespace zelmo::host::win32
