/*
 * Hands the task to the runDetached of the outer namespace, with GlobalLogger::e as the outlet for
 * its message.
 */
#include "ringlane/utils/detached_task.h"

#include "core/utils/async/run_detached.h"
#include "ringlane/utils/logging/global_logger.h"

namespace zelmo::ringlane {

QCoro::Task<> runDetached(QCoro::Task<> task, QString what) {
    return zelmo::runDetached(std::move(task), std::move(what), [](const QString& message) { GlobalLogger::e(message); });
}

}  // namespace zelmo::ringlane
