#pragma once

#include "host/win32/title_bar_theme.h"
#include "host/window_geometry.h"

#include <windows.h>

#include <string>

namespace zelmo::host::win32 {

// A top-level Win32 window of the class HOST_RUNNER_WIN32_WINDOW, which is registered with the
// first window and unregistered with the last. It keeps attached content filling its client area,
// gives the content the focus on activation, follows DPI changes and the system's app mode, and
// reports its own destruction. Main thread only.
class Win32Window {
public:
    static constexpr const wchar_t* kClassName = L"HOST_RUNNER_WIN32_WINDOW";

    explicit Win32Window(DarkModeSetter setDarkMode = &SetImmersiveDarkMode);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, at `physical` pixels, with the title bar in the system's theme.
    bool Create(const std::wstring& title, const WindowGeometry& physical);
    // Destroys the native window, if any.
    void Close();
    // Shows the window normally; true when it was visible before.
    bool Reveal();
    // Makes `content` a child filling the client area, with the keyboard focus.
    void AttachContent(HWND content);
    RECT ClientArea() const;
    HWND handle() const { return m_window; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The native window is gone (WM_DESTROY); the handle is already forgotten.
    virtual void OnDestroyed() {}

private:
    static void registerClassOnce();

    static inline int s_liveWindows = 0;
    static inline bool s_classRegistered = false;

    DarkModeSetter m_setDarkMode;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

}  // namespace zelmo::host::win32
