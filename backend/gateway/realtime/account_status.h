#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "realtime/change.h"

#include <QStringList>

#include <vector>

namespace zelmo::gateway {

// Whether the account behind a realtime channel may still listen: a deactivated or deleted profile
// may not. Checked on every join and token update, and learnt from the change feed for channels that
// are already open.
class AccountStatus {
public:
    explicit AccountStatus(PgConnection& connection) : m_connection(connection) {}

    // False for a user whose profile is inactive or deleted, and when the database cannot say; true for
    // the roles without a user and for a user without a profile (whose reads row security keeps empty).
    bool mayListen(const Identity& identity);

    // The users whose profiles `changes` deactivate, delete or remove.
    static QStringList cutOff(const std::vector<Change>& changes);

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
