/*
 * Marks a log id before starting the detached coroutine, so a duplicate request returns at once
 * even while the backend is still being asked. The coroutine has its own copies of the arguments
 * and, after its first wait, touches the set only if the shared flag says the finalizer still
 * exists.
 */
#include "features/softphone/application/call_log_finalizer.h"

#include "core/utils/async/run_detached.h"
#include "features/softphone/data/softphone_repository.h"

#include <chrono>

namespace zelmo {
namespace {

constexpr int kAttempts = 3;

}  // namespace

CallLogFinalizer::CallLogFinalizer(Clock& clock) : m_clock(clock) {}

CallLogFinalizer::~CallLogFinalizer() {
    *m_alive = false;
}

void CallLogFinalizer::finalizeOnce(std::shared_ptr<SoftphoneRepository> backend, const QString& callLogId,
                                    const std::optional<QDateTime>& answeredAt) {
    if (m_finalisedCallLogs.contains(callLogId)) {
        return;
    }
    m_finalisedCallLogs.insert(callLogId);
    runDetached(_finalizeCallLog(std::move(backend), callLogId, answeredAt), QStringLiteral("Softphone :: closing a call log"));
}

// Runs on after the finalizer is gone: a call log still deserves closing.
QCoro::Task<> CallLogFinalizer::_finalizeCallLog(std::shared_ptr<SoftphoneRepository> backend, QString callLogId,
                                                 std::optional<QDateTime> answeredAt) {
    const auto alive = m_alive;
    // Bound before the first wait, as m_clock cannot be read once the finalizer is gone. The clock
    // itself must outlive the coroutine.
    Clock& clock = m_clock;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Carries the outcome out of the try block, because C++ does not allow co_await inside a
        // catch handler.
        bool closed = false;
        try {
            QCoro::Task<> closing = backend->forceHangup(callLogId, answeredAt);
            co_await std::move(closing);
            closed = true;
        } catch (...) {
        }
        if (closed) {
            co_return;
        }
        if (attempt < kAttempts) {
            QCoro::Task<> waiting = clock.sleep(std::chrono::seconds(attempt));
            co_await std::move(waiting);
        }
    }
    if (*alive) {
        m_finalisedCallLogs.remove(callLogId);
    }
}

}  // namespace zelmo
