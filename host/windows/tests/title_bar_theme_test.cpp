/*
 * Arranges the registry value, applies the theme with the recording callback and compares the
 * flags received. The value 0 must report dark once and 1 light once; a missing or non-DWORD value
 * must cause no call.
 */
#include "app_mode_setting.h"
#include "host/win32/title_bar_theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmo::host::win32 {
namespace {

using testing::AppModeSetting;

TEST(ApplySystemTitleBarThemeTest, FollowsADwordAppModeAndLeavesTheTitleBarAloneOtherwise) {
    AppModeSetting setting;
    const struct {
        const char* name;
        // Stored as a function so that it runs just before its own case, not while the table is
        // built.
        std::function<void()> arrange;
        std::vector<BOOL> expected;
    } cases[] = {
        {"dark app mode", [&] { setting.setDword(0); }, {TRUE}},
        {"light app mode", [&] { setting.setDword(1); }, {FALSE}},
        {"value deleted", [&] { setting.remove(); }, {}},
        {"value of another type", [&] { setting.setText(L"0"); }, {}},
    };
    for (const auto& c : cases) {
        c.arrange();
        // The record is static and would otherwise still hold the previous case's flags.
        AppModeSetting::darkModeCalls.clear();
        ApplySystemTitleBarTheme(nullptr, &AppModeSetting::record);
        EXPECT_EQ(AppModeSetting::darkModeCalls, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zelmo::host::win32
