#pragma once

#include "ringlane/utils/logging/log_level.h"

#include <QString>

#include <functional>

namespace zelmo::ringlane {

// The telephony client's logger. It decides what is admitted and writes nothing itself: the one
// process-wide output is empty unless a test or a diagnostics build installs one.
class DefaultLogger {
public:
    using Output = std::function<void(LogLevel, const QString&)>;

    explicit DefaultLogger(LogLevel threshold = LogLevel::info) : m_threshold(threshold) {}

    LogLevel logLevel() const { return m_threshold; }
    void setLogLevel(LogLevel threshold) { m_threshold = threshold; }

    bool shouldLog(LogLevel level) const;
    void log(LogLevel level, const QString& message) const;

    static void setOutput(Output output);

private:
    LogLevel m_threshold;
};

}  // namespace zelmo::ringlane
