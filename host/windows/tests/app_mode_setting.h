#pragma once

#include <windows.h>

#include <vector>

namespace zelmo::host::win32::testing {

// The user's app-mode value in this Wine prefix's registry, and a record of what the title bar was
// told, for the title-bar tests. Removes the value again when it goes.
class AppModeSetting {
public:
    AppModeSetting();
    ~AppModeSetting();

    void setDword(DWORD appsUseLightTheme);
    void setText(const wchar_t* appsUseLightTheme);
    void remove();

    // A DarkModeSetter that appends to `darkModeCalls`.
    static void record(HWND window, BOOL dark);
    static inline std::vector<BOOL> darkModeCalls;
};

}  // namespace zelmo::host::win32::testing
