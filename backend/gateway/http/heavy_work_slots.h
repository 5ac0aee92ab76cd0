#pragma once

#include <QRecursiveMutex>

#include <atomic>
#include <vector>

namespace zelmo::gateway {

class FairShareQueue;

// The few slots that callers lately taking long of the database hold together, across every pool
// of connections that joins them (REST reads, REST writes, storage): ten admins, each within its own
// due and each on its own pool, keep no more of the database's processors busy than one would. A
// heavy request of one pool waits for a heavy request of another to finish; when one does, the pools
// that joined are offered the freed slot in turn. Thread-safe.
class HeavyWorkSlots {
public:
    explicit HeavyWorkSlots(int count);
    HeavyWorkSlots(const HeavyWorkSlots&) = delete;
    HeavyWorkSlots& operator=(const HeavyWorkSlots&) = delete;

    // Whether a slot is free now (another thread may take it before this one does).
    bool free() const { return m_held.load() < m_slots; }
    // Takes a slot, or false when all are held. Never blocks (called under a queue's lock).
    bool take();
    // Gives a slot back and offers it to the queues that joined. Not called under a queue's lock.
    void giveBack();

    // `queue` is offered freed slots until it leaves.
    void join(FairShareQueue* queue);
    void leave(FairShareQueue* queue);

private:
    const int m_slots;
    std::atomic_int m_held{0};
    // Recursive: a queue offered a slot may start a job that finishes at once and gives its slot back.
    QRecursiveMutex m_mutex;
    std::vector<FairShareQueue*> m_queues;
    size_t m_nextOffered = 0;  // which of them is offered the next slot given back first
};

}  // namespace zelmo::gateway
