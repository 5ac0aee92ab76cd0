#pragma once

#include <base/clock.h>

#include <chrono>

namespace zelmo::gateway {

// How much may wait for a thread or connection that answers requests one at a time, and for how long:
// a request past either bound is answered 503 instead of joining the queue, or instead of being
// started after its client has most likely given up.
struct QueueBounds {
    int maxWaiting = 256;
    std::chrono::milliseconds deadline{10000};
    Clock* clock = &Clock::system();
};

}  // namespace zelmo::gateway
