#pragma once

#include "http/kind_costs.h"

#include <base/clock.h>

#include <QRecursiveMutex>
#include <QString>

#include <chrono>
#include <optional>

#include <atomic>
#include <vector>

namespace zelmo::gateway {

class FairShareQueue;

// The few slots that callers lately taking long of the database hold together, across every pool
// of connections that joins them (REST reads, REST writes, storage): ten admins, each within its own
// due and each on its own pool, keep no more of the database's processors busy than one would. A
// heavy request of one pool waits for a heavy request of another to finish; when one does, the pools
// that joined are offered the freed slot in turn. The slots also remember how long each kind of
// request (the same statement, whatever its values) lately held a connection at least (KindCosts):
// the pools hold a request of a kind that takes long to the heavy slots, and one of a kind not seen
// lately as a caller not seen lately, whoever asks for it. Thread-safe.
class HeavyWorkSlots {
public:
    HeavyWorkSlots(int count, Clock& clock);
    HeavyWorkSlots(const HeavyWorkSlots&) = delete;
    HeavyWorkSlots& operator=(const HeavyWorkSlots&) = delete;

    // Whether a slot is free now (another thread may take it before this one does).
    bool free() const { return m_held.load() < m_slots; }
    // Takes a slot, or false when all are held. Never blocks (called under a queue's lock).
    bool take();
    // Gives a slot back and offers it to the queues that joined. Not called under a queue's lock.
    void giveBack();

    // Counts `used`, the time a request of `kind` held a connection.
    void noteKind(const QString& kind, std::chrono::microseconds used) { m_kinds.note(kind, used); }
    // How long a request of `kind` lately held a connection at least; nothing for a kind not seen lately.
    std::optional<std::chrono::microseconds> kindTook(const QString& kind) { return m_kinds.least(kind); }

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
    KindCosts m_kinds;
};

}  // namespace zelmo::gateway
