/*
 * Checks with a table of cases that a raw UTF-16 command line becomes a list of UTF-8 arguments
 * without the program name.
 */
#include "host/win32/command_line.h"

#include <gtest/gtest.h>

namespace zelmo::host::win32 {
namespace {

TEST(SplitCommandLineTest, DropsTheProgramNameAndSplitsByTheSystemsRules) {
    using Arguments = std::vector<std::string>;
    // An unpaired surrogate such as \xd800 has no UTF-8 form. Its argument is expected to become
    // an empty string rather than vanish, so "last" keeps its position.
    const struct {
        const wchar_t* commandLine;
        Arguments expected;
    } cases[] = {
        {L"marlinvox.exe", {}},
        {L"marlinvox.exe --x \"a b\"", {"--x", "a b"}},
        {L"\"C:\\Program Files\\Zelmo\\marlinvox.exe\" --x", {"--x"}},
        {L"marlinvox.exe Gr\u00fc\u00dfe \\\"quoted\\\"", {"Gr\xc3\xbc\xc3\x9f" "e", "\"quoted\""}},
        {L"marlinvox.exe first \xd800 last", {"first", "", "last"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.commandLine), c.expected);
    }
}

}  // namespace
}  // namespace zelmo::host::win32
