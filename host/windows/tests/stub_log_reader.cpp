/*
 * Creates an empty temporary file, publishes its path in an environment variable and reads the
 * file afresh for each query. Nothing is cached, so a query sees what has been written by then.
 */
#include "stub_log_reader.h"

#include <windows.h>

#include <fstream>

namespace zelmo::host::win32::testing {

StubLogReader::StubLogReader() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    // With 0 as the unique number, GetTempFileNameW picks an unused name and creates the file
    // itself.
    GetTempFileNameW(folder, L"stb", 0, path);
    m_path = path;
    _wputenv_s(L"ZELMO_STUB_LOG", path);
}

StubLogReader::~StubLogReader() {
    // An empty value removes the variable from the environment.
    _wputenv_s(L"ZELMO_STUB_LOG", L"");
    std::filesystem::remove(m_path);
}

std::vector<std::string> StubLogReader::lines() const {
    std::ifstream file(m_path);
    std::vector<std::string> result;
    for (std::string line; std::getline(file, line);) {
        result.push_back(line);
    }
    return result;
}

bool StubLogReader::contains(const std::string& line) const {
    for (const std::string& logged : lines()) {
        // "frame " matches any line that begins so, while "claimed 29" does not match "claimed
        // 290".
        if (logged == line || (line.ends_with(' ') && logged.starts_with(line))) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> StubLogReader::linesAfter(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const std::string& logged : lines()) {
        if (logged.starts_with(prefix)) {
            result.push_back(logged.substr(prefix.size()));
        }
    }
    return result;
}

}  // namespace zelmo::host::win32::testing
