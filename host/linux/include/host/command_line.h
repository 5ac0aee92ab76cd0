#pragma once

#include <string>
#include <vector>

namespace zelmo::host {

class CommandLine {
public:
    // The program's arguments without its name, each as UTF-8. An argument that is not valid in
    // the system's encoding becomes empty but keeps its place.
    static std::vector<std::string> arguments(int argc, const char* const* argv);
};

}  // namespace zelmo::host
