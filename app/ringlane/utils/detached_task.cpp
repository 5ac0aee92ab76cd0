#include "ringlane/utils/detached_task.h"

#include "ringlane/utils/logging/global_logger.h"

#include <exception>

namespace zelmo::ringlane {

QCoro::Task<> runDetached(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        GlobalLogger::e(what + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace zelmo::ringlane
