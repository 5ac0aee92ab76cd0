#pragma once

#include "http/queue_bounds.h"

#include <chrono>

namespace zelmo::gateway {

// What one caller may take of the REST read pool and how long a read may run.
struct ReadPoolLimits {
    // Connections one user's reads may hold at once (at least 1): a sixth of the pool leaves the rest
    // to everyone else while one user floods it with slow reads, and bounds the database's processors
    // that user can keep busy; a page's few reads at once still run side by side.
    int share = 2;
    // Reads waiting for a connection, in all and per user; and how long one may wait (QueueBounds).
    QueueBounds bounds{256, std::chrono::milliseconds(10000)};
    int maxWaitingPerUser = 32;
    // An interactive read that has not answered in this time is cancelled by the database.
    std::chrono::milliseconds statementTimeout{5000};
};

}  // namespace zelmo::gateway
