/*
 * Reads the user's app mode from the registry and passes it to a replaceable setter for the
 * window's title bar.
 */
#include "host/win32/title_bar_theme.h"

#include <dwmapi.h>

namespace zelmo::host::win32 {

namespace {
// Named DWMWA_USE_IMMERSIVE_DARK_MODE in newer SDKs than MinGW's.
constexpr DWORD kUseImmersiveDarkMode = 20;
}

void SetImmersiveDarkMode(HWND window, BOOL dark) {
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

void ApplySystemTitleBarTheme(HWND window, DarkModeSetter setDarkMode) {
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    // RRF_RT_REG_DWORD turns a value of another type into an error, so the initial 0 is not
    // mistaken for dark mode.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS) {
        return;
    }
    setDarkMode(window, lightTheme == 0 ? TRUE : FALSE);
}

}  // namespace zelmo::host::win32
