#pragma once

#include "http/queue_bounds.h"

#include <chrono>

namespace zelmo::gateway {

// What one caller may take of a pool of database connections (ConnectionPool: REST reads, REST
// writes, storage) and how long a statement may run.
struct PoolLimits {
    // Connections one user's requests may hold at once (at least 1). Of the read pool, a sixth leaves
    // the rest to everyone else while one user floods it with slow reads, and bounds the database's
    // processors that user can keep busy; a page's few reads at once still run side by side. Of the
    // write pool, one: a user's writes run one after another in the order they came, as they did on
    // the main connection, and one user's slow writes hold one connection, never the others'. Of the
    // storage pool, one: a user's uploads and listings take their turns, and another user's wait for
    // none of them.
    int share = 2;
    // Requests waiting for a connection, in all, per caller and for callers without a user; and how long
    // one may wait (QueueBounds).
    QueueBounds bounds;
    // An interactive read or write that has not answered in this time is cancelled by the database: a
    // page's statements take milliseconds, and a person has long given up after five seconds.
    std::chrono::milliseconds statementTimeout{5000};
};

}  // namespace zelmo::gateway
