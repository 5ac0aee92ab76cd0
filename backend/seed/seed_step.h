#pragma once

#include "db/pg_connection.h"

#include <QString>

namespace zelmo::seed {

// Whether the demo step `step` already ran on this database (marked in zelmo_meta.demo_seed, which
// this makes when missing). `step` comes from the seed's code, never from input.
bool seedStepDone(gateway::PgConnection& db, const QString& step);

}  // namespace zelmo::seed
