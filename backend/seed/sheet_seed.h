#pragma once

#include "db/pg_connection.h"

#include <QDateTime>

namespace zelmo::seed {

// What the client sheet step added; nothing when it ran before.
struct SheetOutcome {
    bool added = false;
    long long days = 0;
    long long rows = 0;
};

// The client sheet's demo (see SheetDemoPlan), added once per database, and only to an empty sheet, in
// one transaction kept out of the change feed and marked in zelmo_meta.demo_seed as "sheet". Needs the
// demo accounts of backend/run.
class SheetSeed {
public:
    static SheetOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
