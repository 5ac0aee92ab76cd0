/*
 * Splits a command line with CommandLineToArgvW and converts each argument after the first to
 * UTF-8.
 */
#include "host/win32/command_line.h"

#include "host/win32/text_encoding.h"

#include <windows.h>

#include <shellapi.h>

namespace zelmo::host::win32 {

std::vector<std::string> SplitCommandLine(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (!argv) {
        return {};
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf16ToUtf8(argv[i]));
    }
    // The pointers and their strings share one block, so this frees both and must follow the last
    // conversion.
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> CollectCommandLineArguments() { return SplitCommandLine(GetCommandLineW()); }

}  // namespace zelmo::host::win32
