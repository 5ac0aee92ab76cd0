#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>
#include <list>

namespace zelmo::gateway {

// Hands out a fixed number of slots (database connections) among callers, each identified by a key
// (the user): no key holds more than its share of the slots at once, however much it asks for, so a
// caller flooding the pool with slow work leaves the other slots to everyone else. Work beyond a
// key's share, or while every slot is busy, waits; a freed slot goes to the next key in turn that is
// below its share. What waits is bounded, in all and per key. Thread-safe.
class FairShareQueue {
public:
    // A job holds its slot until finished() is called for its key.
    using Job = std::function<void()>;

    // `capacity` slots in all, at most `share` of them per key.
    FairShareQueue(int capacity, int share, int maxWaiting, int maxWaitingPerKey);

    // Runs `job` now (on the calling thread) or once a slot is free for `key`. False, and `job`
    // dropped, when as much already waits as the bounds allow.
    bool submit(const QString& key, Job job);
    // Gives back the slot of a job of `key`, and starts the next job that may have it.
    void finished(const QString& key);

private:
    struct Waiting {
        QString key;
        std::deque<Job> jobs;
    };

    // The next job that may take a free slot, taken off its queue and counted as running.
    Job nextLocked();

    const int m_share;
    const int m_maxWaiting;
    const int m_maxWaitingPerKey;
    QMutex m_mutex;
    int m_free;
    int m_waiting = 0;
    QHash<QString, int> m_running;
    std::list<Waiting> m_turns;  // keys with waiting jobs, the next in turn first
};

}  // namespace zelmo::gateway
