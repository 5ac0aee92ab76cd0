/*
 * Reads single values out of loosely typed statistics and averages samples. The readers check the
 * container, then the key, then the type, and give none at the first check that fails, so callers
 * need no checks of their own.
 */
#include "ringlane/utils/stats/stats_values.h"

#include <cmath>
#include <numeric>

namespace zelmo::ringlane {

std::optional<double> StatsValues::number(const Json& values, const char* key) {
    if (!values.is_object()) {
        return std::nullopt;
    }
    const auto it = values.find(key);
    // Nothing is converted: the text "5" or a boolean counts as absent.
    if (it == values.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

std::optional<qint64> StatsValues::whole(const Json& values, const char* key) {
    const auto value = number(values, key);
    // NaN and infinity have no whole value, and casting them would be undefined. 2.9 gives 2 and
    // -2.9 gives -2.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(*value));
}

std::optional<QString> StatsValues::text(const Json& values, const char* key) {
    if (!values.is_object()) {
        return std::nullopt;
    }
    const auto it = values.find(key);
    if (it == values.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> StatsValues::boolean(const Json& values, const char* key) {
    if (!values.is_object()) {
        return std::nullopt;
    }
    const auto it = values.find(key);
    if (it == values.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<double> StatsValues::average(const std::vector<double>& samples) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    // Scaling by 10000 keeps four decimals: samples 1, 0 and 0 give 3333.33, rounded to 3333, so
    // 0.3333.
    return std::round(mean * 10000.0) / 10000.0;
}

}  // namespace zelmo::ringlane
