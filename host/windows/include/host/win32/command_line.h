#pragma once

#include <string>
#include <vector>

namespace zelmo::host::win32 {

// The arguments of `commandLine` split by the system's rules, without the program's name, each as
// UTF-8 (an argument that is not valid UTF-16 becomes "" and keeps its place). A command line that
// cannot be split gives no arguments.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine);

// The same for this process's command line.
std::vector<std::string> CollectCommandLineArguments();

}  // namespace zelmo::host::win32
