/*
 * Runs periodic jobs one at a time: timers put entries in a queue, and a coroutine drains it in
 * order. That coroutine can outlive the scheduler, so it holds the shared alive flag, the stop
 * token and the job itself.
 */
#include "scheduler/job_scheduler.h"

#include "db/db_error.h"

#include <cstdio>

namespace zelmo::gateway {

struct JobScheduler::Entry {
    QString name;
    Job job;
    bool pending = false;
    std::unique_ptr<Timer> timer;
};

JobScheduler::JobScheduler(Clock& clock, Log log) : m_clock(clock), m_log(std::move(log)) {
    if (!m_log) {
        m_log = [](const QString& line) { std::fprintf(stderr, "zelmo-gateway: %s\n", qPrintable(line)); };
    }
}

JobScheduler::~JobScheduler() {
    *m_alive = false;
    if (m_current) {
        m_log(QStringLiteral("job %1 cancelled").arg(m_current->name));
        m_stop.request_stop();
    }
}

void JobScheduler::add(QString name, std::chrono::milliseconds interval, Job job) {
    // Held by pointer, so the reference captured by the timer survives growth of the list.
    auto& entry = *m_entries.emplace_back(std::make_unique<Entry>(Entry{std::move(name), std::move(job), false, nullptr}));
    entry.timer = m_clock.periodic(interval, [this, &entry] { enqueue(entry); });
}

void JobScheduler::enqueue(Entry& entry) {
    // A tick for a job still queued or running is dropped, so slow jobs do not pile up.
    if (entry.pending) {
        return;
    }
    entry.pending = true;
    m_queue.push_back(&entry);
    if (!m_current) {
        drain();
    }
}

QCoro::Task<> JobScheduler::drain() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::stop_token stop = m_stop.get_token();
    while (!m_queue.empty()) {
        Entry& entry = *m_queue.front();
        m_queue.pop_front();
        m_current = &entry;
        const QDateTime started = m_clock.now();
        QString outcome = QStringLiteral("done");
        // The run holds its own copy of the job, whose captures must outlive a cancelled scheduler.
        const Job job = entry.job;
        try {
            co_await job(stop);
        } catch (const DbError& failure) {
            outcome = QStringLiteral("failed (database error %1)").arg(failure.code());
        } catch (const std::exception&) {
            outcome = QStringLiteral("failed");
        }
        // Once the scheduler is gone, `entry` and the members must not be touched.
        if (!*alive) {
            co_return;
        }
        entry.pending = false;
        m_current = nullptr;
        m_log(QStringLiteral("job %1 %2 in %3 ms").arg(entry.name, outcome).arg(started.msecsTo(m_clock.now())));
    }
}

}  // namespace zelmo::gateway
