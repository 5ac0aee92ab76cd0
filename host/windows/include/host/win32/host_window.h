#pragma once

#include "host/host_window.h"
#include "host/win32/win32_window.h"

namespace zelmo::host::win32 {

// The host window on Win32: the shared engine sequence of zelmo::host::HostWindow on a
// Win32Window. Every message goes to the engine first. On Win32 the engine's C interface means:
// - the view's native handle is an HWND, a WS_CHILD window that the engine owns until it is attached;
// - a top-level event is a MSG* carrying the window, the message, wParam and lParam;
// - a screen is an HMONITOR.
class HostWindow final : public zelmo::host::HostWindow, private Win32Window {
public:
    HostWindow(ZelmoProjectRef project, PluginRegistration registerPlugins,
               DarkModeSetter setDarkMode = &SetImmersiveDarkMode);
    ~HostWindow() override;

    using Win32Window::handle;

protected:
    double dpiAt(int x, int y) const override;
    bool createNativeWindow(const std::string& title, const WindowGeometry& physical) override;
    WindowGeometry clientArea() const override;
    void attachContent(void* content) override;
    void reveal() override;
    void destroyNativeWindow() override;
    void postQuit() override;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void OnDestroyed() override;
};

}  // namespace zelmo::host::win32
