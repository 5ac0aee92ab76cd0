#pragma once

#include "db/pg_connection.h"

#include <QDateTime>
#include <QString>

namespace zelmo::seed {

// What the contacts-and-leads step added; nothing when it ran before.
struct LeadsOutcome {
    bool added = false;
    long long contacts = 0;
    long long leads = 0;
};

// The demo contacts with their timelines and the demo lead lists (see ContactDemoPlan and
// LeadDemoPlan), added once per database in one transaction kept out of the change feed and marked in
// zelmo_meta.demo_seed as "leads". Needs the demo accounts of backend/run and, for leads of the
// history's contacts, runs after the history step.
class LeadsSeed {
public:
    static LeadsOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
