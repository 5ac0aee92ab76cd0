#pragma once

#include <stdexcept>
#include <string>

namespace zelmo::ringlane {

// A received frame whose shape or types do not match what the client reads.
class VertoParseError : public std::runtime_error {
public:
    explicit VertoParseError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zelmo::ringlane
