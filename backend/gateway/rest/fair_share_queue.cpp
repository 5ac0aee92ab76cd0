/*
 * Starts a submitted job at once or parks it under its key, with the free count, running counts
 * and turn list guarded by one mutex. submit() takes a slot or queues the job; finished() returns
 * a slot and starts at most one waiting job. A started job needs one matching finished() call, or
 * its slot stays taken.
 */
#include "rest/fair_share_queue.h"

#include <algorithm>

namespace zelmo::gateway {

FairShareQueue::FairShareQueue(int capacity, int share, int maxWaiting, int maxWaitingPerKey)
    : m_share(std::max(share, 1)), m_maxWaiting(maxWaiting), m_maxWaitingPerKey(maxWaitingPerKey), m_free(capacity) {}

bool FairShareQueue::submit(const QString& key, Job job) {
    {
        QMutexLocker lock(&m_mutex);
        const auto queued = std::find_if(m_turns.begin(), m_turns.end(), [&key](const Waiting& w) { return w.key == key; });
        // Work of a key that already waits queues behind it, so a key's requests keep their order.
        if (m_free > 0 && m_running.value(key) < m_share && queued == m_turns.end()) {
            --m_free;
            ++m_running[key];
        } else {
            if (m_waiting >= m_maxWaiting || (queued != m_turns.end() && int(queued->jobs.size()) >= m_maxWaitingPerKey)) {
                return false;
            }
            ++m_waiting;
            (queued != m_turns.end() ? *queued : m_turns.emplace_back(Waiting{key, {}})).jobs.push_back(std::move(job));
            return true;
        }
    }
    // Runs with the mutex released, so a job that calls finished() itself does not deadlock.
    job();
    return true;
}

void FairShareQueue::finished(const QString& key) {
    Job next;
    {
        QMutexLocker lock(&m_mutex);
        ++m_free;
        // Dropping a count that reaches zero keeps m_running limited to keys with running jobs.
        if (const auto running = m_running.find(key); running != m_running.end() && --*running <= 0) {
            m_running.erase(running);
        }
        next = nextLocked();
    }
    if (next) {
        next();
    }
}

FairShareQueue::Job FairShareQueue::nextLocked() {
    if (m_free <= 0) {
        return {};
    }
    // With a share of 2, a key already running 2 jobs is passed over but keeps its place.
    for (auto turn = m_turns.begin(); turn != m_turns.end(); ++turn) {
        if (m_running.value(turn->key) >= m_share) {
            continue;
        }
        Job job = std::move(turn->jobs.front());
        turn->jobs.pop_front();
        --m_waiting;
        --m_free;
        ++m_running[turn->key];
        if (turn->jobs.empty()) {
            m_turns.erase(turn);
        } else {
            m_turns.splice(m_turns.end(), m_turns, turn);  // the others' turn first
        }
        return job;
    }
    return {};
}

}  // namespace zelmo::gateway
