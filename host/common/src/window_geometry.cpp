/*
 * Converts logical window geometry to physical pixels, scaling position and size by the same
 * factor.
 */
#include "host/window_geometry.h"

namespace zelmo::host {

WindowGeometry WindowGeometry::scaledForDpi(double dpi) const {
    const double scale = dpi / 96.0;
    auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(x), scaled(y), scaled(width), scaled(height)};
}

}  // namespace zelmo::host
