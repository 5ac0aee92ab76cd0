#pragma once

namespace zelmo {

// The sizes icons are drawn at, in logical pixels: one scale for the whole program, so an icon beside a
// line of text matches its neighbours on every page.
namespace IconSize {
inline constexpr int tiny = 14;    // beside small print: stamps, field hints
inline constexpr int small = 16;   // in table cells, chips and cards
inline constexpr int medium = 18;  // beside body text, in fields and buttons
inline constexpr int large = 24;   // leading a banner or a header
}  // namespace IconSize

}  // namespace zelmo
