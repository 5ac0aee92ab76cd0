#pragma once

#include "db/pg_connection.h"

#include <QDate>

namespace zelmo::seed {

// What the routing step added; nothing when it ran before.
struct RoutingOutcome {
    bool added = false;
    long long numbers = 0;
    long long groups = 0;
    long long holidays = 0;
};

// The routing pages' demo, matching the numbers the telephony stand-in's account owns:
// - +12125550111, the agent's line, rings the agent (as does the super admin's +12125550110);
// - +12125550100, the shared main line, rings "Sales" Monday to Friday 09:00-17:00 New York time and
//   goes to voicemail after hours, with a greeting and a whisper;
// - +13105550142, a voice-only Los Angeles line open 22:00-06:00 on weeknights, ringing agent2 and after hours
//   "Support";
// - +18885550163, toll-free, ringing "Support", with no hours but an after-hours destination (so the
//   routing page warns that it is never used);
// - +16465550187, still "pending" at the provider.
// Ring groups "Sales" (all at once), "Support" (in order) and "Night shift" (inactive, empty); holidays
// on the last Independence Day (past), the next Christmas (every number) and the New Year after it
// (the main line only). Added once per database, and only while no ring group exists, in one
// transaction marked in zelmo_meta.demo_seed as "routing". Needs the demo accounts of backend/run.
class RoutingSeed {
public:
    static RoutingOutcome run(gateway::PgConnection& db, const QDate& today);
    // The rows alone, in the caller's transaction.
    static RoutingOutcome write(gateway::PgConnection& db, const QDate& today);
};

}  // namespace zelmo::seed
