#pragma once

#include <optional>

namespace zelmo::ringlane {

// Thresholds of the client's logger. `none` admits nothing and `all` admits everything; the others
// are ordered by priority, debug lowest.
enum class LogLevel { none, error, warning, debug, info, all };

// The priority of a level, or none for the two threshold-only values.
inline std::optional<int> logLevelPriority(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return 1;
    case LogLevel::info: return 2;
    case LogLevel::warning: return 3;
    case LogLevel::error: return 4;
    case LogLevel::none:
    case LogLevel::all: break;
    }
    return std::nullopt;
}

}  // namespace zelmo::ringlane
