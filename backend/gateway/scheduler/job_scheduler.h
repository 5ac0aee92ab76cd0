#pragma once

#include <base/clock.h>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace zelmo::gateway {

// Periodic jobs (sweeps) on the gateway's clock. Jobs run one at a time, in the order they fell due;
// a job that falls due while it is still waiting or running is not queued twice. Each run is logged
// with the job's name and outcome only. Jobs must be idempotent: a run that fails is simply tried
// again at its next time. Like edge functions, a job keeps no Transaction across a co_await.
//
// When the scheduler goes (the gateway exits) with a job under way, that run is cancelled: its stop
// token is set, so the job must check it after every co_await and return at once when it is set —
// the services it waited on may be gone by then. Nothing after it runs, and jobs waiting their turn
// are dropped.
class JobScheduler {
public:
    using Job = std::function<QCoro::Task<>(std::stop_token)>;
    using Log = std::function<void(const QString&)>;

    // Without a log function, lines go to standard error.
    explicit JobScheduler(Clock& clock, Log log = {});
    ~JobScheduler();

    void add(QString name, std::chrono::milliseconds interval, Job job);
    bool idle() const { return !m_current && m_queue.empty(); }

private:
    struct Entry;
    void enqueue(Entry& entry);
    QCoro::Task<> drain();

    Clock& m_clock;
    Log m_log;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::deque<Entry*> m_queue;
    Entry* m_current = nullptr;
    std::stop_source m_stop;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::gateway
