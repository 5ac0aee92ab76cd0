#pragma once

#include "db/pg_connection.h"

#include <QDateTime>

namespace zelmo::seed {

// What the payroll step added; nothing when it ran before.
struct PayrollOutcome {
    bool added = false;
    long long runs = 0;
    long long items = 0;
};

// Twelve semi-monthly pay periods before today's, each with a run holding an item for every demo
// account: the oldest locked, then paid, approved and, newest, drafts. Added once per database, and
// only when it has no pay period yet, in one transaction marked in zelmo_meta.demo_seed as "payroll".
// Needs the demo accounts of backend/run.
class PayrollSeed {
public:
    static PayrollOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
