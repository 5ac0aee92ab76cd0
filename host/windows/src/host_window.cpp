/*
 * Joins the shared window sequence to the Win32 window by forwarding each native step to
 * Win32Window, while messages and the news of destruction travel back through HandleMessage and
 * OnDestroyed.
 */
#include "host/win32/host_window.h"

#include "host/win32/text_encoding.h"

namespace zelmo::host::win32 {

HostWindow::HostWindow(ZelmoProjectRef project, PluginRegistration registerPlugins, DarkModeSetter setDarkMode)
    : zelmo::host::HostWindow(project, registerPlugins), Win32Window(setDarkMode) {}

// Closes while virtual calls still reach this class; once the base destructors run, OnDestroyed
// would no longer resolve to the override here.
HostWindow::~HostWindow() { close(); }

double HostWindow::dpiAt(int x, int y) const {
    return zelmo_get_dpi_for_screen(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST));
}

bool HostWindow::createNativeWindow(const std::string& title, const WindowGeometry& physical) {
    return Create(Utf8ToUtf16(title), physical);
}

WindowGeometry HostWindow::clientArea() const {
    const RECT client = ClientArea();
    return {client.left, client.top, client.right - client.left, client.bottom - client.top};
}

void HostWindow::attachContent(void* content) { AttachContent(static_cast<HWND>(content)); }

void HostWindow::reveal() { Reveal(); }

void HostWindow::destroyNativeWindow() { Close(); }

void HostWindow::postQuit() { PostQuitMessage(0); }

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG offered{};
    offered.hwnd = window;
    offered.message = message;
    offered.wParam = wparam;
    offered.lParam = lparam;
    intptr_t result = 0;
    // A message the engine handled ends here, so the base class's sizing, focus and destruction
    // steps do not run for it.
    if (offerToEngine(window, &offered, &result)) {
        return result;
    }
    if (message == WM_FONTCHANGE) {
        reloadFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::OnDestroyed() { nativeWindowDestroyed(); }

}  // namespace zelmo::host::win32
