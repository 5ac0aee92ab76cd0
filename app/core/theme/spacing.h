#pragma once

namespace zelmo {

// The gaps and paddings of the interface, in logical pixels: one scale, so neighbouring parts of
// every page line up.
namespace Spacing {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int small = 8;
inline constexpr int medium = 12;
inline constexpr int large = 16;
inline constexpr int xl = 24;
}  // namespace Spacing

}  // namespace zelmo
