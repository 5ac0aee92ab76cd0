#pragma once

#include <windows.h>

namespace zelmo::host::win32 {

// Sets the window manager's dark-title-bar attribute of `window`.
using DarkModeSetter = void (*)(HWND window, BOOL dark);

// The real one: DwmSetWindowAttribute(DWMWA_USE_IMMERSIVE_DARK_MODE), its result unexamined.
void SetImmersiveDarkMode(HWND window, BOOL dark);

// Makes the title bar of `window` follow the user's app mode: dark when "AppsUseLightTheme" is 0,
// light for any other value. A missing value, or one that is not a DWORD, changes nothing.
void ApplySystemTitleBarTheme(HWND window, DarkModeSetter setDarkMode = &SetImmersiveDarkMode);

}  // namespace zelmo::host::win32
