#pragma once

namespace zelmo::host {

// A window's place and size. Hosts describe windows in logical units of 96 DPI and turn them into
// physical pixels for the screen they open on.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Each value times dpi / 96, truncated toward zero (1280 at 168 DPI is 2240; 10 is 17).
    WindowGeometry scaledForDpi(double dpi) const;

    bool operator==(const WindowGeometry&) const = default;
};

}  // namespace zelmo::host
