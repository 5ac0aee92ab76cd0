/*
 * Runs the console connection against a fake set of system calls and compares the recorded calls
 * with an exact expected sequence. The fakes capture nothing, so they share two globals: one holds
 * the answers, the other the record. The test sets both before each case.
 */
#include "host/win32/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo::host::win32 {
namespace {

// What the simulated system answers. By default there is no parent console and no debugger, while
// allocating and reopening succeed, so a case names only what differs.
struct System {
    bool parentConsole = false;
    bool debugger = false;
    bool allocates = true;
    bool stdoutRedirected = false;
    bool reopens = true;
};

System g_system;
std::vector<std::string> g_calls;

std::string nameOf(std::FILE* stream) { return stream == stdout ? "stdout" : stream == stderr ? "stderr" : "?"; }

// The console calls, answered from g_system and recorded in g_calls.
const ConsoleApi kRecording{
    [] { return g_calls.push_back("attach to parent"), g_system.parentConsole; },
    [] { return g_calls.push_back("debugger?"), g_system.debugger; },
    [] { return g_calls.push_back("allocate"), g_system.allocates; },
    [](std::FILE* stream) { return stream == stdout && g_system.stdoutRedirected; },
    [](std::FILE* stream) { return g_calls.push_back("reopen " + nameOf(stream)), g_system.reopens; },
    [](std::FILE* from, int to) { g_calls.push_back("duplicate " + nameOf(from) + " onto " + std::to_string(to)); },
    [] { g_calls.push_back("resynchronise"); },
};

using Calls = std::vector<std::string>;

// The order of calls counts, not just their presence. A parent console ends the search before the
// debugger is asked about. The redirection query is answered but not recorded, so a redirected
// stdout shows only as a missing "reopen stdout". When reopening fails, stdout is the source for
// both descriptors, 1 and 2.
TEST(ConnectConsoleTest, UsesTheParentConsoleElseADebugConsoleElseNone) {
    const struct {
        const char* name;
        System system;
        Calls expected;
    } cases[] = {
        {"parent console",
         {.parentConsole = true},
         {"attach to parent", "reopen stdout", "reopen stderr", "resynchronise"}},
        {"parent console, output redirected to a file or pipe",
         {.parentConsole = true, .stdoutRedirected = true},
         {"attach to parent", "reopen stderr", "resynchronise"}},
        {"debugger only",
         {.debugger = true},
         {"attach to parent", "debugger?", "allocate", "reopen stdout", "reopen stderr", "resynchronise"}},
        {"debugger, no console to be had", {.debugger = true, .allocates = false}, {"attach to parent", "debugger?", "allocate"}},
        {"debugger, console device not reopenable",
         {.debugger = true, .reopens = false},
         {"attach to parent", "debugger?", "allocate", "reopen stdout", "duplicate stdout onto 1", "reopen stderr",
          "duplicate stdout onto 2", "resynchronise"}},
        {"neither", {}, {"attach to parent", "debugger?"}},
    };
    for (const auto& c : cases) {
        // Both globals outlive a case, so the answers are replaced and the record emptied before
        // the call under test.
        g_system = c.system;
        g_calls.clear();
        ConnectConsole(kRecording);
        EXPECT_EQ(g_calls, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zelmo::host::win32
