#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::ringlane {

// Lenient reads of statistics values: a missing value, or one of another type, reads as absent.
class StatsValues {
public:
    static std::optional<double> number(const Json& values, const char* key);
    // Truncated toward zero.
    static std::optional<qint64> whole(const Json& values, const char* key);
    static std::optional<QString> text(const Json& values, const char* key);
    static std::optional<bool> boolean(const Json& values, const char* key);
    // Arithmetic mean rounded to 4 decimals; none without samples.
    static std::optional<double> average(const std::vector<double>& samples);
};

}  // namespace zelmo::ringlane
