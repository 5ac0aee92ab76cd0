/*
 * Filters messages by each logger's own threshold and passes the admitted ones to a single output
 * shared by all instances.
 */
#include "ringlane/utils/logging/default_logger.h"

namespace zelmo::ringlane {
namespace {

DefaultLogger::Output& output() {
    static DefaultLogger::Output instance;
    return instance;
}

}  // namespace

bool DefaultLogger::shouldLog(LogLevel level) const {
    if (m_threshold == LogLevel::none) {
        return false;
    }
    if (m_threshold == LogLevel::all) {
        return true;
    }
    const auto priority = logLevelPriority(level);
    // A level without a priority is admitted only by the "all" threshold above.
    return priority && *priority >= *logLevelPriority(m_threshold);
}

void DefaultLogger::log(LogLevel level, const QString& message) const {
    // Calling an empty std::function would throw, hence the second test.
    if (shouldLog(level) && output()) {
        output()(level, message);
    }
}

void DefaultLogger::setOutput(Output sink) {
    output() = std::move(sink);
}

}  // namespace zelmo::ringlane
