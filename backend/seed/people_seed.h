#pragma once

#include "db/pg_connection.h"
#include "seed_people.h"

#include <QDateTime>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The people of the demo data: eight more agents, who cannot sign in (their passwords are random and
// thrown away), and about 400 contacts. load() reads back everyone the calls can involve.
class PeopleSeed {
public:
    static constexpr int kContacts = 400;

    // Adds what is missing; rows already there stay as they are.
    static void add(gateway::PgConnection& db, telsim::SeededRandom& random, const QDateTime& now);
    // The active staff (demo accounts and added agents) and the added contacts.
    static SeedPeople load(gateway::PgConnection& db);
};

}  // namespace zelmo::seed
