#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace zelmo::host::testing {

// Watches an X display from outside a program: when does a top-level window of a given process with
// a given title get mapped, and asks it to close the way a window manager would (WM_DELETE_WINDOW).
// Going by the process keeps programs that run side by side with one title apart.
class X11WindowProbe {
public:
    // Connects to $DISPLAY and starts watching the root window. isConnected() tells whether it worked.
    X11WindowProbe();
    ~X11WindowProbe();
    X11WindowProbe(const X11WindowProbe&) = delete;
    X11WindowProbe& operator=(const X11WindowProbe&) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // The window once a top-level window of process `pid` (its _NET_WM_PID) titled `title` is
    // viewable; nothing on time-out.
    std::optional<std::uint32_t> waitForMappedWindow(const std::string& title, std::int64_t pid,
                                                     std::chrono::milliseconds timeout);
    void requestClose(std::uint32_t window);

private:
    std::optional<std::uint32_t> findViewable(const std::string& title, std::int64_t pid);
    bool matches(std::uint32_t window, const std::string& title, std::int64_t pid);
    std::string titleOf(std::uint32_t window);
    std::optional<std::int64_t> processOf(std::uint32_t window);
    std::uint32_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

}  // namespace zelmo::host::testing
