#pragma once

#include "db/pg_connection.h"
#include "seed_http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

namespace zelmo::seed {

// Where the demo audio goes: the gateway and the service role's key.
struct StorageAccess {
    QUrl backend;
    QByteArray serviceKey;
};

// The months of demo history, added once per database: people, calls, bookings, recordings,
// analyses and voicemail (see the plans). Everything comes from one fixed random seed. The bulk
// goes in with two statements per table inside one transaction kept out of the change feed, together
// with a mark in zelmo_meta.demo_seed; a later run finds the mark and adds nothing.
class HistorySeed {
public:
    // False when the history was there already.
    static QCoro::Task<bool> run(gateway::PgConnection& db, SeedHttp& http, StorageAccess storage, QDateTime now, int calls);
};

}  // namespace zelmo::seed
