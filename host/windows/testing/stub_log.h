#pragma once

#include <string>

namespace zelmo::host::win32::testing {

// What the stub engine and the stub plug-ins did, one UTF-8 line per event, appended to the file
// that ZELMO_STUB_LOG names (nothing without it). Every line is flushed at once, so a test can read
// the log while the program runs.
class StubLog {
public:
    static void write(const std::string& line);
};

}  // namespace zelmo::host::win32::testing
