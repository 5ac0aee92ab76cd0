/*
 * Keeps the logger in a function-local static, built on first use; `setLogger` replaces it by
 * assigning through the reference that `current` returns.
 */
#include "ringlane/utils/logging/global_logger.h"

namespace zelmo::ringlane {
namespace {

std::shared_ptr<DefaultLogger>& current() {
    static std::shared_ptr<DefaultLogger> instance = std::make_shared<DefaultLogger>(LogLevel::info);
    return instance;
}

}  // namespace

std::shared_ptr<DefaultLogger> GlobalLogger::logger() {
    return current();
}

void GlobalLogger::setLogger(std::shared_ptr<DefaultLogger> logger) {
    current() = std::move(logger);
}

}  // namespace zelmo::ringlane
