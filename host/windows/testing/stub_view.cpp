/*
 * Shows a test frame in a child window and logs what happens to it. The constructor parks the view
 * under a hidden popup, and procedure passes its messages to handle once creation is over. A frame
 * starts with requestPresent, which posts kPresent; present then invalidates the view, logs the
 * frame and fires the waiting callback. Painting follows separately through WM_PAINT, and an
 * optional timer closes the window that holds the view.
 */
#include "stub_view.h"

#include "stub_log.h"

#include <string>

namespace zelmo::host::win32::testing {

namespace {

constexpr const wchar_t* kViewClass = L"ZELMO_STUB_VIEW";
constexpr const wchar_t* kParkingClass = L"ZELMO_STUB_PARKING";
constexpr UINT kPresent = WM_APP + 1;
constexpr UINT_PTR kCloseTimer = 1;
constexpr COLORREF kBrandBlue = RGB(0x0F, 0x6C, 0xBD);
constexpr COLORREF kBandGreen = RGB(0x10, 0x7C, 0x10);

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

RECT clientOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

}  // namespace

void StubView::registerClasses() {
    static bool registered = false;
    if (registered) {
        return;
    }
    // No background brush is set, so nothing is erased first and paint() has to cover the whole
    // client area.
    WNDCLASSEXW viewClass{};
    viewClass.cbSize = sizeof viewClass;
    viewClass.lpfnWndProc = &StubView::procedure;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    RegisterClassExW(&viewClass);
    WNDCLASSEXW parkingClass{};
    parkingClass.cbSize = sizeof parkingClass;
    parkingClass.lpfnWndProc = &DefWindowProcW;
    parkingClass.hInstance = GetModuleHandleW(nullptr);
    parkingClass.lpszClassName = kParkingClass;
    RegisterClassExW(&parkingClass);
    registered = true;
}

StubView::StubView(int width, int height, const StubOptions& options) : m_options(options) {
    registerClasses();
    // Created first, because a WS_CHILD window needs a parent. It lacks WS_VISIBLE, so the view
    // stays unseen despite its own visible style until it moves under a visible parent.
    m_parking = CreateWindowExW(0, kParkingClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    m_view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, m_parking, nullptr,
                             GetModuleHandleW(nullptr), this);
    // The default of 0 and negative values start no timer.
    if (m_options.closeAfterMs > 0) {
        SetTimer(m_view, kCloseTimer, static_cast<UINT>(m_options.closeAfterMs), nullptr);
    }
}

StubView::~StubView() {
    // Destroyed by itself, because a view attached to another window would not go down with the
    // parking window.
    DestroyWindow(m_view);
    DestroyWindow(m_parking);
}

void StubView::setNextFrameCallback(FrameCallback callback, void* userData) {
    m_frameCallback = callback;
    m_frameUserData = userData;
}

void StubView::requestPresent() {
    if (!m_options.deferFrame) {
        PostMessageW(m_view, kPresent, 0, 0);
    }
}

LRESULT CALLBACK StubView::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<StubView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // m_view is set only when CreateWindowExW returns, so messages sent during creation get the
    // default handling and the first WM_SIZE is not logged.
    if (!self || !self->m_view) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

LRESULT StubView::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case kPresent:
        present();
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    case WM_SIZE:
        // The low word is the width and the high word the height: 0x02D00500 gives 1280x720.
        StubLog::write("view " + sizeText(LOWORD(lparam), HIWORD(lparam)));
        return 0;
    case WM_SETFOCUS:
        StubLog::write("focus");
        return 0;
    case WM_TIMER:
        if (wparam == kCloseTimer) {
            // A timer repeats until killed; without this, WM_CLOSE would be posted at every
            // interval.
            KillTimer(m_view, kCloseTimer);
            // The root is looked up when the timer fires, so it is the host's window if the view
            // has been attached by then, and otherwise the parking window.
            PostMessageW(GetAncestor(m_view, GA_ROOT), WM_CLOSE, 0, 0);
        }
        return 0;
    default:
        return DefWindowProcW(m_view, message, wparam, lparam);
    }
}

void StubView::present() {
    // Only marks the view for painting. WM_PAINT is handled later, so the "frame" line comes
    // before the "paint" line it causes.
    InvalidateRect(m_view, nullptr, FALSE);
    const RECT client = clientOf(m_view);
    RECT window{};
    GetWindowRect(GetAncestor(m_view, GA_ROOT), &window);
    StubLog::write("frame " + sizeText(client.right, client.bottom) + " in window " + std::to_string(window.left) + "," +
                   std::to_string(window.top) + " " + sizeText(window.right - window.left, window.bottom - window.top));
    if (FrameCallback callback = m_frameCallback) {
        // Cleared before the call, so a callback fires for one frame only and may register its
        // successor without losing it.
        m_frameCallback = nullptr;
        callback(m_frameUserData);
    }
}

void StubView::paint() {
    PAINTSTRUCT paint;
    // Also validates the area; without it the system would keep sending WM_PAINT.
    HDC dc = BeginPaint(m_view, &paint);
    const RECT client = clientOf(m_view);
    HBRUSH blue = CreateSolidBrush(kBrandBlue);
    FillRect(dc, &client, blue);
    DeleteObject(blue);
    // At a height of 720 the band runs from 180 to 252.
    const RECT band{0, client.bottom / 4, client.right, client.bottom / 4 + client.bottom / 10};
    HBRUSH green = CreateSolidBrush(kBandGreen);
    FillRect(dc, &band, green);
    DeleteObject(green);
    const std::string size = sizeText(client.right, client.bottom);
    // Widening char by char is enough, as the text holds only digits and an "x".
    const std::wstring text(size.begin(), size.end());
    RECT textArea = client;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    DrawTextW(dc, text.c_str(), -1, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(m_view, &paint);
    POINT origin{0, 0};
    ClientToScreen(m_view, &origin);
    StubLog::write("paint " + sizeText(client.right, client.bottom) + " at " + std::to_string(origin.x) + "," +
                   std::to_string(origin.y));
}

}  // namespace zelmo::host::win32::testing
