/*
 * Hands a fixed number of slots to jobs queued by key: a job runs at once when its key may have a
 * slot, and otherwise waits in one of two turn lists, users or anonymous. submit() counts the slot
 * as taken before the job runs, and the caller reports the end through finished() with the same
 * key and kind, which frees the slot and starts at most one waiting job. Methods ending in Locked
 * work on the shared counters and expect m_mutex to be held, while jobs run with it released.
 */
#include "http/fair_share_queue.h"

#include <algorithm>

namespace zelmo::gateway {

// Without a standing function no slots are kept for light keys and heavySlots is ignored, since
// both depend on standing. The clamp leaves at least one slot outside the kept ones. With capacity
// 8, anonymous keys together run up to 4 jobs and keys of unknown standing 1; the floor of 1 keeps
// a small queue from shutting either out.
FairShareQueue::FairShareQueue(int capacity, int share, const QueueBounds& bounds, Standing standing, int lightSlots,
                               qint64 lightUpTo, HeavyWorkSlots* heavySlots, qint64 heavyFrom)
    : m_share(std::max(share, 1)), m_standing(std::move(standing)), m_lightSlots(m_standing ? std::clamp(lightSlots, 0, capacity - 1) : 0),
      m_lightUpTo(lightUpTo), m_heavySlots(m_standing ? heavySlots : nullptr),
      m_heavyFrom(std::max(heavyFrom, lightUpTo)), m_maxWaiting(bounds.maxWaiting), m_maxWaitingPerKey(bounds.maxWaitingPerCaller),
      m_maxWaitingAnonymous(bounds.maxWaitingAnonymous), m_anonymousSlots(std::max(capacity / 2, 1)),
      m_unknownSlots(std::max(capacity / 6, 1)), m_free(capacity) {
    if (m_heavySlots != nullptr) {
        m_heavySlots->join(this);
    }
}

// heavySlots must outlive the queue, because it is still called here.
FairShareQueue::~FairShareQueue() {
    if (m_heavySlots != nullptr) {
        m_heavySlots->leave(this);
    }
}

bool FairShareQueue::mayTakeLocked(const QString& key, qint64 standing, const WorkKind& kind) const {
    if (m_free <= 0 || (heavy(standing) && !m_heavySlots->free()) || (unknown(standing) && m_runningUnknown >= m_unknownSlots) ||
        (kind.cost == WorkKind::Cost::Unseen && m_runningUnseen.contains(kind.name))) {
        return false;
    }
    // The last m_lightSlots free slots go only to a key that runs nothing and has a known, low
    // standing. With 4 kept and 4 free, a key at 60000 is refused and an idle one at 20000 is let
    // in; a negative standing never qualifies.
    return m_free > m_lightSlots || (!m_running.contains(key) && standing >= 0 && standing <= m_lightUpTo);
}

qint64 FairShareQueue::standingLocked(const QString& key, const WorkKind& kind) const {
    const qint64 standing = m_standing ? m_standing(key) : 0;
    // Work of a heavy kind lifts even a light key just past the heavy threshold, so a key at 0
    // counts as 100001 when m_heavyFrom is 100000.
    return kind.cost == WorkKind::Cost::Heavy && m_heavySlots != nullptr ? std::max(standing, m_heavyFrom + 1) : standing;
}

bool FairShareQueue::takeSlotLocked(const QString& key, bool anonymous, qint64 standing, const WorkKind& kind) {
    const bool heavyWork = heavy(standing);
    // Taken before any counter changes, so a failure leaves nothing to undo. It can fail after
    // free() said yes, as other queues draw on the same slots.
    if (heavyWork && !m_heavySlots->take()) {
        return false;
    }
    --m_free;
    Held& held = m_running[key];
    ++held.count;
    if (kind.cost == WorkKind::Cost::Unseen) {
        m_runningUnseen.insert(kind.name);
    }
    if (heavyWork && kind.cost == WorkKind::Cost::Heavy) {
        ++held.heavyKind;
    } else if (heavyWork) {
        ++held.heavy;
    } else if (unknown(standing)) {
        ++held.unknown;
        ++m_runningUnknown;
    }
    held.anonymous = anonymous;
    m_runningAnonymous += anonymous ? 1 : 0;
    return true;
}

// When the key waits nowhere, turns is set to null and the returned iterator must not be used.
FairShareQueue::Turns::iterator FairShareQueue::findLocked(const QString& key, Turns*& turns) {
    for (Turns* group : {&m_users, &m_anonymous}) {
        const auto found = std::find_if(group->begin(), group->end(), [&key](const Waiting& w) { return w.key == key; });
        if (found != group->end()) {
            turns = group;
            return found;
        }
    }
    turns = nullptr;
    return {};
}

bool FairShareQueue::submit(const QString& key, bool anonymous, Job job, WorkKind kind) {
    {
        QMutexLocker lock(&m_mutex);
        Turns* turns = nullptr;
        const auto queued = findLocked(key, turns);
        // Work of a key that already waits queues behind it, so a key's requests keep their order.
        const qint64 standing = standingLocked(key, kind);
        // takeSlotLocked stands last because it changes the counters: it may run only once every
        // other condition holds.
        if (!(mayTakeLocked(key, standing, kind) && m_running.value(key).count < m_share && turns == nullptr &&
              (!anonymous || m_runningAnonymous < m_anonymousSlots) && takeSlotLocked(key, anonymous, standing, kind))) {
            if (m_waiting >= m_maxWaiting || (anonymous && m_waitingAnonymous >= m_maxWaitingAnonymous) ||
                (turns != nullptr && int(queued->jobs.size()) >= m_maxWaitingPerKey)) {
                return false;
            }
            ++m_waiting;
            m_waitingAnonymous += anonymous ? 1 : 0;
            Turns& group = anonymous ? m_anonymous : m_users;
            (turns != nullptr ? *queued : group.emplace_back(Waiting{key, {}})).jobs.push_back(Pending{std::move(job), std::move(kind)});
            return true;
        }
    }
    // Run after the lock is released, on the submitting thread.
    job();
    return true;
}

void FairShareQueue::finished(const QString& key, const WorkKind& kind) {
    Job next;
    bool heavyGivenBack = false;
    {
        QMutexLocker lock(&m_mutex);
        ++m_free;
        if (kind.cost == WorkKind::Cost::Unseen) {
            m_runningUnseen.remove(kind.name);
        }
        if (const auto running = m_running.find(key); running != m_running.end()) {
            m_runningAnonymous -= running->anonymous ? 1 : 0;
            // The slot the job held is told by its kind where the key's counts leave no doubt; else
            // work taken while the key's standing was unknown started before any it took as a heavy
            // key, which had to be known by then.
            const int plain = running->count - running->heavy - running->heavyKind - running->unknown;
            // Example: a key runs 2 usual jobs, one holding a heavy slot. At the first end plain
            // is 1, so only count drops; at the second plain is 0 and the heavy slot is released.
            // Which job ends first does not matter, as the counts come out even.
            if (kind.cost == WorkKind::Cost::Heavy && running->heavyKind > 0) {
                --running->heavyKind;
                heavyGivenBack = true;
            } else if (kind.cost == WorkKind::Cost::Heavy || plain <= 0) {
                if (running->unknown > 0) {
                    --running->unknown;
                    --m_runningUnknown;
                } else if (running->heavy > 0) {
                    --running->heavy;
                    heavyGivenBack = true;
                }
            }
            if (--running->count <= 0) {
                m_running.erase(running);
            }
        }
        // The key that just had a slot waits behind the others for its next one.
        Turns* turns = nullptr;
        if (const auto queued = findLocked(key, turns); turns != nullptr) {
            turns->splice(turns->end(), *turns, queued);
        }
        next = nextLocked();
    }
    if (next) {
        next();
    }
    // Given back after the lock is released, since startWaiting() needs the same mutex. The job
    // chosen above was picked while this heavy slot still counted as taken.
    if (heavyGivenBack) {
        m_heavySlots->giveBack();
    }
}

// Frees nothing itself, so it starts a job only if a slot is already free and some waiting key may
// now have it.
void FairShareQueue::startWaiting() {
    Job next;
    {
        QMutexLocker lock(&m_mutex);
        next = nextLocked();
    }
    if (next) {
        next();
    }
}

// Each key appears at most once, in the form given to submit(). ConnectionPool asks before it
// calls finished(), so the standings it raises already count when the next job is picked.
QStringList FairShareQueue::keysWaitingOnUnseen(const QString& kind) {
    QMutexLocker lock(&m_mutex);
    QStringList keys;
    for (const Turns* group : {&m_users, &m_anonymous}) {
        for (const Waiting& waiting : *group) {
            if (std::any_of(waiting.jobs.begin(), waiting.jobs.end(), [&kind](const Pending& pending) {
                    return pending.kind.cost == WorkKind::Cost::Unseen && pending.kind.name == kind;
                })) {
                keys << waiting.key;
            }
        }
    }
    return keys;
}

FairShareQueue::Job FairShareQueue::nextLocked() {
    if (m_free <= 0) {
        return {};
    }
    for (const bool anonymous : {m_anonymousNext, !m_anonymousNext}) {
        if (Job job = takeLocked(anonymous ? m_anonymous : m_users, anonymous)) {
            // The turn passes to the other group only when a job starts; a group that could start
            // nothing stays first in line.
            m_anonymousNext = !anonymous;
            return job;
        }
    }
    return {};
}

FairShareQueue::Job FairShareQueue::takeLocked(Turns& turns, bool anonymous) {
    if (anonymous && m_runningAnonymous >= m_anonymousSlots) {
        return {};
    }
    // Of the keys that may have the slot, the one standing least (a key of unknown standing that may
    // not have a kept slot leaves it to a light one).
    auto turn = turns.end();
    qint64 least = 0;
    for (auto candidate = turns.begin(); candidate != turns.end(); ++candidate) {
        if (m_running.value(candidate->key).count >= m_share) {
            continue;
        }
        // Only a key's oldest job is considered, so one that may not start yet also holds back
        // those behind it.
        const WorkKind& kind = candidate->jobs.front().kind;
        const qint64 standing = standingLocked(candidate->key, kind);
        if (!mayTakeLocked(candidate->key, standing, kind)) {
            continue;
        }
        if (!m_standing) {
            turn = candidate;
            least = standing;
            break;
        }
        // The strict comparison leaves ties to the key earlier in the list: of 70000, 20000 and
        // 20000, the second wins.
        if (turn == turns.end() || standing < least) {
            turn = candidate;
            least = standing;
        }
    }
    // The heavy slot it saw free may have been taken by another queue meanwhile: it is offered again
    // once given back.
    if (turn == turns.end() || !takeSlotLocked(turn->key, anonymous, least, turn->jobs.front().kind)) {
        return {};
    }
    Job job = std::move(turn->jobs.front().job);
    turn->jobs.pop_front();
    --m_waiting;
    m_waitingAnonymous -= anonymous ? 1 : 0;
    if (turn->jobs.empty()) {
        turns.erase(turn);
    } else {
        turns.splice(turns.end(), turns, turn);  // the others' turn first
    }
    return job;
}

}  // namespace zelmo::gateway
