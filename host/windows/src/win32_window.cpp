/*
 * Runs a top-level window whose messages find their C++ object through the window's user data.
 * Create passes `this` to CreateWindowExW, WindowProcedure stores it on WM_NCCREATE, and later
 * messages go to the virtual HandleMessage until WM_NCDESTROY clears the pointer. The object count
 * and the registration flag are shared by all instances without a lock. Close uses them to
 * unregister the class once no object is left.
 */
#include "host/win32/win32_window.h"

#include "host/win32/resource_ids.h"

#include <cwchar>

namespace zelmo::host::win32 {

namespace {

// Frames and title bars scale with the DPI only when asked, and only where the system offers it.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) {
        return;
    }
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    // Looked up at run time, since a direct import would keep the program from loading where
    // User32 lacks the function.
    if (auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")))) {
        enable(window);
    }
    FreeLibrary(user32);
}

// WM_SETTINGCHANGE carries a pointer to the name of the changed area in lparam, and that pointer
// may be null.
bool announcesAppModeChange(LPARAM lparam) {
    const auto* area = reinterpret_cast<const wchar_t*>(lparam);
    return area && std::wcscmp(area, L"ImmersiveColorSet") == 0;
}

}  // namespace

Win32Window::Win32Window(DarkModeSetter setDarkMode) : m_setDarkMode(setDarkMode) { ++s_liveWindows; }

Win32Window::~Win32Window() {
    // Lowered before Close, so the last object finds 0 there and unregisters the class.
    --s_liveWindows;
    Close();
}

void Win32Window::registerClassOnce() {
    if (s_classRegistered) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // A failed registration leaves the flag false, so the next Create tries again.
    s_classRegistered = RegisterClassExW(&windowClass) != 0;
}

bool Win32Window::Create(const std::wstring& title, const WindowGeometry& physical) {
    // Drops an earlier window of this object. The object is still counted, so the class stays
    // registered.
    Close();
    registerClassOnce();
    // WM_NCCREATE arrives inside this call and fills m_window, which is why the returned handle is
    // only tested.
    if (!CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, physical.x, physical.y, physical.width,
                         physical.height, nullptr, nullptr, GetModuleHandleW(nullptr), this)) {
        return false;
    }
    ApplySystemTitleBarTheme(m_window, m_setDarkMode);
    return true;
}

void Win32Window::Close() {
    if (m_window) {
        // Sends WM_DESTROY before returning, which normally clears m_window already. The
        // assignment after it covers an override that kept the message from HandleMessage.
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveWindows == 0 && s_classRegistered) {
        UnregisterClassW(kClassName, nullptr);
        s_classRegistered = false;
    }
}

bool Win32Window::Reveal() { return ShowWindow(m_window, SW_SHOWNORMAL) != FALSE; }

void Win32Window::AttachContent(HWND content) {
    m_content = content;
    // The new parent comes first, because MoveWindow reads a child's position relative to its
    // parent's client area.
    SetParent(content, m_window);
    const RECT client = ClientArea();
    MoveWindow(content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientArea() const {
    RECT client{};
    GetClientRect(m_window, &client);
    return client;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Read before the pointer is cleared below, so WM_NCDESTROY itself still reaches the object.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The last message of the window: later ones must not reach an object that may be gone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    // WM_GETMINMAXINFO can arrive before WM_NCCREATE, while the user data is still 0, and then
    // gets the default handling.
    return self ? self->HandleMessage(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Forgotten before OnDestroyed runs, so a Close called from there does not destroy the
        // window again.
        m_window = nullptr;
        OnDestroyed();
        return 0;
    case WM_DPICHANGED: {
        // The system proposes a rectangle for the new DPI; left 100 and right 1060, for example,
        // give a width of 960.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // Sizes are already reported during creation, before content is attached.
        if (m_content) {
            const RECT client = ClientArea();
            MoveWindow(m_content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content) {
            SetFocus(m_content);
        }
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTitleBarTheme(window, m_setDarkMode);
        return 0;
    case WM_SETTINGCHANGE:
        // How the system announces a switch between light and dark app mode.
        if (announcesAppModeChange(lparam)) {
            ApplySystemTitleBarTheme(window, m_setDarkMode);
        }
        break;
    default:
        break;
    }
    // The window's own handle, not the stored one: WM_NCDESTROY comes after it was forgotten.
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zelmo::host::win32
