#pragma once

#include "db/pg_connection.h"
#include "demo_session.h"
#include "seed_http.h"

#include <QCoroTask>

namespace zelmo::seed {

// What the credentials step did.
struct AdminCredentialsOutcome {
    int provisioned = 0;
    bool noConnection = false;  // the settings name no credential connection: nothing could be asked for
};

// Softphone credentials for the administration step's active accounts that have none, asked of the
// telephony provider through the gateway's "provision-sip-credential" as super-admin@zelmo.local, so
// that each credential is one the provider made. Runs after the routing step, which sets the
// settings' credential connection; an account that already has one keeps it, so later runs add
// nothing.
class AdminCredentialsSeed {
public:
    static QCoro::Task<AdminCredentialsOutcome> run(gateway::PgConnection& db, SeedHttp& http, DemoLogin login);
};

}  // namespace zelmo::seed
