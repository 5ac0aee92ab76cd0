#pragma once

#include "http/heavy_work_slots.h"
#include "http/queue_bounds.h"
#include "http/work_kind.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <list>

namespace zelmo::gateway {

// Hands out a fixed number of slots (database connections, a service's thread, provider lanes) among
// callers, each identified by a key (the user, or the address of a caller without one): no key holds
// more than its share of the slots at once, however much it asks for, so a caller flooding the slots
// with slow work leaves the others to everyone else. Work beyond a key's share, or while every slot is
// busy, waits; a freed slot goes to the next key in turn that is below its share, the key that just
// gave one back last. Callers without a user take turns apart from the others, the two groups
// alternately, and together hold at most half of the slots (at least one), so however many addresses
// flood it, signed-in users always find slots and wait for at most one of theirs per turn. What waits
// is bounded (QueueBounds): in all, per key, and for callers without a user together. With a
// `standing`, a freed slot goes to the waiting key that has lately taken the least (a caller who asks
// now and then before the many keeping the slots busy); keys that stand alike go in turn. And the last
// `lightSlots` free slots are kept for light keys (holding no slot, standing at most `lightUpTo`), so
// however many keys each keep a slot busy with long work, a light caller finds one free; keys standing
// over `heavyFrom` hold `heavySlots` (HeavyWorkSlots, which other queues may share), so many of them,
// each within its own due, keep no more of the database's processors busy than that, whichever pools
// they ask of. A key of unknown standing (negative: nothing taken lately) is neither: it may not have
// the kept slots until it has shown itself light, and keys of unknown standing together hold at most a
// sixth of the slots (at least one), so a crowd of new callers each sending long work at once leaves
// the known light ones their slots and keeps few processors busy before it is known for what it is.
// And work is of a kind (WorkKind): work of a kind that lately took long, whoever asked, holds a heavy
// slot whatever its key's standing, and work of a kind not seen lately runs one job of the kind at a
// time, whoever asked, until the first has shown what the kind costs. So a crowd of callers each known
// for quick work, each now sending long work of one new kind at once, run one at a time, first to
// learn what it costs and then on the heavy slots; one of a new kind that waits long in the database
// holds up no other kind. Thread-safe.
class FairShareQueue {
public:
    // A job holds its slot until finished() is called for its key.
    using Job = std::function<void()>;
    // How much a key has lately taken (the less, the sooner its turn; negative when nothing lately);
    // called under the queue's lock.
    using Standing = std::function<qint64(const QString& key)>;

    // `capacity` slots in all, at most `share` of them per key; without `heavySlots` heavy keys may
    // have every slot.
    FairShareQueue(int capacity, int share, const QueueBounds& bounds, Standing standing = {}, int lightSlots = 0,
                   qint64 lightUpTo = 0, HeavyWorkSlots* heavySlots = nullptr, qint64 heavyFrom = 0);
    ~FairShareQueue();
    FairShareQueue(const FairShareQueue&) = delete;
    FairShareQueue& operator=(const FairShareQueue&) = delete;

    // Runs `job` now (on the calling thread) or once a slot is free for `key`. False, and `job`
    // dropped, when as much already waits as the bounds allow. `anonymous`: the key is the address of a
    // caller without a user.
    bool submit(const QString& key, bool anonymous, Job job, WorkKind kind = {});
    // Gives back the slot of a job of `key` (of the kind it was submitted with), and starts the next
    // job that may have it.
    void finished(const QString& key, const WorkKind& kind = {});
    // Starts the next job that may have a free slot, if any: a heavy slot another queue shares has been
    // given back.
    void startWaiting();
    // The keys with work of the unseen kind `kind` waiting.
    QStringList keysWaitingOnUnseen(const QString& kind);

private:
    struct Pending {
        Job job;
        WorkKind kind;
    };
    struct Waiting {
        QString key;
        std::deque<Pending> jobs;
    };
    // Counts a slot taken by `key` for a job standing as given (standingLocked); false, and nothing
    // taken, when it is heavy and the heavy slots are all held.
    bool takeSlotLocked(const QString& key, bool anonymous, qint64 standing, const WorkKind& kind);
    // Whether `key`, standing as it does, may have a free slot now for work of `kind`: any while more
    // are free than are kept for light keys, none while it is heavy and the heavy slots are all held,
    // and none while work of the same unseen kind runs.
    bool mayTakeLocked(const QString& key, qint64 standing, const WorkKind& kind) const;
    // How `key` stands for a job of `kind`.
    qint64 standingLocked(const QString& key, const WorkKind& kind) const;
    bool heavy(qint64 standing) const { return m_heavySlots != nullptr && standing > m_heavyFrom; }
    bool unknown(qint64 standing) const { return m_standing && standing < 0; }
    using Turns = std::list<Waiting>;  // keys with waiting jobs, the next in turn first

    // The next job that may take a free slot, taken off its queue and counted as running.
    Job nextLocked();
    Job takeLocked(Turns& turns, bool anonymous);
    Turns::iterator findLocked(const QString& key, Turns*& turns);

    const int m_share;
    const Standing m_standing;
    const int m_lightSlots;
    const qint64 m_lightUpTo;
    HeavyWorkSlots* const m_heavySlots;
    const qint64 m_heavyFrom;
    const int m_maxWaiting;
    const int m_maxWaitingPerKey;
    const int m_maxWaitingAnonymous;
    const int m_anonymousSlots;
    const int m_unknownSlots;
    QMutex m_mutex;
    int m_free;
    int m_waiting = 0;
    int m_waitingAnonymous = 0;
    int m_runningAnonymous = 0;
    int m_runningUnknown = 0;
    QSet<QString> m_runningUnseen;  // the unseen kinds of which a job runs
    struct Held {
        int count = 0;
        int heavy = 0;      // of them, taken while the key stood heavy
        int heavyKind = 0;  // of heavy kinds, whatever the key stood
        int unknown = 0;    // and while its standing was unknown
        bool anonymous = false;
    };
    QHash<QString, Held> m_running;
    Turns m_users;
    Turns m_anonymous;
    bool m_anonymousNext = false;  // whose group's turn it is when both wait
};

}  // namespace zelmo::gateway
