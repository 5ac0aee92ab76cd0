#pragma once

#include "db/pg_connection.h"
#include "history_seed.h"
#include "seed_http.h"

#include <QCoroTask>
#include <QDateTime>

namespace zelmo::seed {

// What the messaging step added; nothing when it ran before.
struct MessagingOutcome {
    bool added = false;
    long long threads = 0;
    long long messages = 0;
    long long attachments = 0;
};

// The SMS centre's and e-mail pages' demo (MessagingDemoPlan): conversations with the demo contacts
// of backend/run's seed on the agent's, the super admin's and the shared line, one of them opted out
// (Hank, who replied STOP) and one on the do-not-call list (Dan); two files attached to the ready
// confirmation e-mail (in the bucket "email-attachments"); and the e-mail log. Added once per
// database, after the bookings step, in one transaction kept out of the change feed and marked in
// zelmo_meta.demo_seed as "messaging".
class MessagingSeed {
public:
    static QCoro::Task<MessagingOutcome> run(gateway::PgConnection& db, SeedHttp& http, StorageAccess storage, QDateTime now);
};

}  // namespace zelmo::seed
