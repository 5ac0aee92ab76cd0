#pragma once

#include "db/pg_connection.h"
#include "seed_http.h"

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

namespace zelmo::seed {

// What one start of the demo did.
struct LiveCallsOutcome {
    int closed = 0;   // live demo calls left over from the last run
    int opened = 0;
    int addedToday = 0;
    bool standInKnowsThem = false;
};

// Run at every start of the demo: closes the demo live calls left from the last run (the telephony
// stand-in has forgotten them), opens eight new ones in all five live statuses (two recorded, one
// ringing for nobody yet) and tells the stand-in about them so that a supervisor can end them, and
// tops today's calls up to `today` so that "Calls today" has more than one page of rows to count.
class LiveCallsSeed {
public:
    // Without a control URL the calls are opened in the database only.
    static QCoro::Task<LiveCallsOutcome> run(gateway::PgConnection& db, SeedHttp& http, QUrl control, QDateTime now, int today);
};

}  // namespace zelmo::seed
