#pragma once

namespace zelmo {

// Window widths, in logical pixels, at which layouts change.
struct Breakpoints {
    Breakpoints() = delete;

    static constexpr int kNarrow = 600;     // phone layout below, narrow from here
    static constexpr int kWide = 900;       // wide layout from here
    static constexpr int kToastBar = 700;   // toasts become a centred bar when the window is wider

    static bool isWide(int windowWidth) { return windowWidth >= kWide; }
    static bool isPhone(int windowWidth) { return windowWidth < kNarrow; }
};

}  // namespace zelmo
