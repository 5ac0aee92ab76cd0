/*
 * Checks two pure helpers with tables of input and expected output: turning argv into strings, and
 * scaling a window's geometry to a DPI.
 */
#include "host/command_line.h"
#include "host/window_geometry.h"

#include <gtest/gtest.h>

using namespace zelmo::host;

namespace {

// 0xff and 0xfe never occur in UTF-8; the empty string in their place keeps "last" at its index.
TEST(CommandLineTest, DropsTheProgramNameAndKeepsEveryArgumentInPlace) {
    const struct {
        std::vector<const char*> argv;
        std::vector<std::string> expected;
    } cases[] = {
        {{"marlinvox"}, {}},
        {{"marlinvox", "--x", "a b"}, {"--x", "a b"}},
        {{"marlinvox", "Grüße", "\xff\xfe", "last"}, {"Grüße", "", "last"}},  // invalid bytes: empty, in place
        {{"marlinvox", "-platform", "offscreen"}, {"-platform", "offscreen"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLine::arguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
    }
}

// At 168 DPI the factor is 168 / 96 = 1.75, so 10 becomes 17.5 and is cut to 17, while 1280
// becomes exactly 2240.
TEST(WindowGeometryTest, ScalesForTheScreenTruncatingTowardZero) {
    const WindowGeometry logical{10, 10, 1280, 720};
    const struct {
        double dpi;
        WindowGeometry expected;
    } cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logical.scaledForDpi(c.dpi), c.expected) << c.dpi;
    }
}

}  // namespace
