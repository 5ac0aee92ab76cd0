#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zelmo::host::win32::testing {

// The stub engine's log for one test: points ZELMO_STUB_LOG at a fresh file and reads it back.
class StubLogReader {
public:
    StubLogReader();
    ~StubLogReader();

    std::vector<std::string> lines() const;
    // Whether a line equals `line`, or starts with it when it ends in a space.
    bool contains(const std::string& line) const;
    // The lines that start with `prefix`, without it.
    std::vector<std::string> linesAfter(const std::string& prefix) const;

private:
    std::filesystem::path m_path;
};

}  // namespace zelmo::host::win32::testing
