/*
 * Runs the store's expiry sweep as a periodic job, repeating batches until one comes back empty or
 * a stop is requested.
 */
#include "records/retention_sweep.h"

#include "scheduler/job_scheduler.h"

namespace zelmo::gateway {

void RetentionSweep::schedule(JobScheduler& scheduler) {
    scheduler.add(QStringLiteral("recording-retention"), kInterval, [this](std::stop_token stop) -> QCoro::Task<> {
        run(stop);
        co_return;
    });
}

int RetentionSweep::run(const std::stop_token& stop) {
    int swept = 0;
    // With 1200 expired files the batches are 500, 500, 200 and 0, giving 1200.
    for (int batch = m_store.sweepExpired(); batch > 0 && !stop.stop_requested(); batch = m_store.sweepExpired()) {
        swept += batch;
    }
    return swept;
}

}  // namespace zelmo::gateway
