#pragma once

#include "stub_options.h"

#include <windows.h>

namespace zelmo::host::win32::testing {

// The stub engine's view: a child window parked under a hidden window of the stub's own until the
// host attaches it. It paints a test frame (brand blue, a green band, its own size as text) and
// presents frames by itself, since a child of a hidden window is never asked to paint.
class StubView {
public:
    using FrameCallback = void (*)(void* userData);

    StubView(int width, int height, const StubOptions& options);
    ~StubView();
    StubView(const StubView&) = delete;
    StubView& operator=(const StubView&) = delete;

    HWND handle() const { return m_view; }
    void setNextFrameCallback(FrameCallback callback, void* userData);
    // Presents a frame soon, from the message loop.
    void requestPresent();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void registerClasses();
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void present();
    void paint();

    StubOptions m_options;
    HWND m_parking = nullptr;
    HWND m_view = nullptr;
    FrameCallback m_frameCallback = nullptr;
    void* m_frameUserData = nullptr;
};

}  // namespace zelmo::host::win32::testing
