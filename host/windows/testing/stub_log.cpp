/*
 * Opens, appends to and closes the log on each call; a line is dropped when the file cannot be
 * opened.
 */
#include "stub_log.h"

#include <cstdio>
#include <cstdlib>

namespace zelmo::host::win32::testing {

void StubLog::write(const std::string& line) {
    const char* path = std::getenv("ZELMO_STUB_LOG");
    if (!path || !*path) {
        return;
    }
    if (std::FILE* file = std::fopen(path, "ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

}  // namespace zelmo::host::win32::testing
