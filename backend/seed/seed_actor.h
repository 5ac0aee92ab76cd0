#pragma once

#include "db/pg_connection.h"

#include <QString>

namespace zelmo::seed {

// The id of the demo account `email`; throws std::runtime_error when there is none.
QString demoAccountId(gateway::PgConnection& db, const QString& email);

// The procedures that act for the request's signed-in user see `userId` as that user for the rest of
// the current transaction.
void actAs(gateway::PgConnection& db, const QString& userId);

}  // namespace zelmo::seed
