#pragma once

#include "seed_people.h"
#include "seeded_call.h"

#include <QDateTime>

#include <vector>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// Makes ended calls the way a call centre has them: outbound and inbound, to contacts and unknown
// numbers, mostly answered, with the other outcomes mixed in (also a few calls that stayed
// "initiating" or "ringing" and were never closed), and who took them in the demo's shares.
class CallFactory {
public:
    explicit CallFactory(const SeedPeople& people) : m_people(people) {}

    // The owners (user ids, empty for nobody) of `count` calls, shuffled: the demo agent about 20 %,
    // the admin 3 %, the member 1.5 %, the super admin 4 %, a few unassigned inbound calls, and the
    // rest spread over the other staff.
    std::vector<QString> owners(telsim::SeededRandom& random, int count) const;
    // A call of `owner` that started at `startedAt` and has ended.
    SeededCall make(telsim::SeededRandom& random, const QDateTime& startedAt, const QString& owner) const;
    // A time on the day `daysAgo` before `now`'s day, mostly in office hours, never after `now`.
    static QDateTime timeOnDay(telsim::SeededRandom& random, const QDateTime& now, int daysAgo);

private:
    const StaffMember* staffById(const QString& id) const;

    const SeedPeople& m_people;
};

}  // namespace zelmo::seed
