#pragma once

#include <stdexcept>
#include <string>

namespace zelmo::state {

// Thrown when a provider (indirectly) reads itself while it is being built. The message lists the path,
// e.g. "a -> b -> a".
class CircularDependencyError : public std::logic_error {
public:
    explicit CircularDependencyError(const std::string& path)
        : std::logic_error("circular provider dependency: " + path) {}
};

}  // namespace zelmo::state
