/*
 * Gives a windowed program somewhere to print, with each system call going through a ConsoleApi
 * table. ConnectConsole attaches to the parent's console, or falls back to CreateDebugConsole when
 * a debugger is present. Resynchronising comes last on both paths, once the C streams have their
 * final targets.
 */
#include "host/win32/console.h"

#include "engine_embedder.h"

#include <windows.h>

#include <io.h>

#include <iostream>

namespace zelmo::host::win32 {

namespace {

bool reopenedOnConsole(std::FILE* stream) {
    std::FILE* reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0;
}

bool redirectedToFileOrPipe(std::FILE* stream) {
    const DWORD type = GetFileType(GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE));
    // A console handle reports FILE_TYPE_CHAR and a missing one FILE_TYPE_UNKNOWN, so both count
    // as not redirected and get reopened.
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void resynchroniseStreams() {
    std::ios::sync_with_stdio();
    zelmo_engine_resync_output_streams();
}

}  // namespace

const ConsoleApi& ConsoleApi::system() {
    static const ConsoleApi api{
        [] { return AttachConsole(ATTACH_PARENT_PROCESS) != FALSE; },
        [] { return IsDebuggerPresent() != FALSE; },
        [] { return AllocConsole() != FALSE; },
        &redirectedToFileOrPipe,
        &reopenedOnConsole,
        [](std::FILE* from, int to) { _dup2(_fileno(from), to); },
        &resynchroniseStreams,
    };
    return api;
}

void ConnectConsole(const ConsoleApi& api) {
    if (!api.attachToParent()) {
        if (api.debuggerPresent()) {
            CreateDebugConsole(api);
        }
        return;
    }
    for (std::FILE* stream : {stdout, stderr}) {
        if (!api.redirected(stream)) {
            api.reopenOnConsole(stream);
        }
    }
    api.resynchronise();
}

void CreateDebugConsole(const ConsoleApi& api) {
    if (!api.allocate()) {
        return;
    }
    if (!api.reopenOnConsole(stdout)) {
        api.duplicate(stdout, 1);
    }
    if (!api.reopenOnConsole(stderr)) {
        // When stderr cannot be reopened, descriptor 2 is pointed at whatever stdout uses, so both
        // outputs share one target.
        api.duplicate(stdout, 2);
    }
    api.resynchronise();
}

}  // namespace zelmo::host::win32
