#pragma once

#include "ringlane/utils/logging/default_logger.h"

#include <memory>

namespace zelmo::ringlane {

// The client-wide logging front. Its logger is made on first use with threshold `info`; every token
// connection installs a fresh one with the configured threshold.
class GlobalLogger {
public:
    static void d(const QString& message) { logger()->log(LogLevel::debug, message); }
    static void i(const QString& message) { logger()->log(LogLevel::info, message); }
    static void w(const QString& message) { logger()->log(LogLevel::warning, message); }
    static void e(const QString& message) { logger()->log(LogLevel::error, message); }

    static std::shared_ptr<DefaultLogger> logger();
    static void setLogger(std::shared_ptr<DefaultLogger> logger);
};

}  // namespace zelmo::ringlane
