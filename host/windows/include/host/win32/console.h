#pragma once

#include <cstdio>

namespace zelmo::host::win32 {

// The system calls that connecting a GUI program to a console takes, replaceable for tests.
struct ConsoleApi {
    bool (*attachToParent)();
    bool (*debuggerPresent)();
    bool (*allocate)();
    // Whether the stream already goes to a file or a pipe (a redirection chosen by whoever started us).
    bool (*redirected)(std::FILE* stream);
    bool (*reopenOnConsole)(std::FILE* stream);
    // Points descriptor `to` at what `from` refers to.
    void (*duplicate)(std::FILE* from, int to);
    // Re-binds the C++ streams and the engine's streams to the reopened standard files.
    void (*resynchronise)();

    static const ConsoleApi& system();
};

// Start-up: attaches to the console of the process that started us (a command prompt), else, under
// a debugger, opens a console of its own; otherwise the program runs without one. A GUI program's
// standard streams are not connected to a console it attaches to, so they are reopened on it,
// except where they were redirected.
void ConnectConsole(const ConsoleApi& api = ConsoleApi::system());

// Opens a new console and sends standard output and error to it.
void CreateDebugConsole(const ConsoleApi& api = ConsoleApi::system());

}  // namespace zelmo::host::win32
