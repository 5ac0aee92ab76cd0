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
    // One caller's share of what waits: a page asks for a few things at once, so 32 never turns a
    // person away, while one caller's flood leaves the rest of the queue to everyone else.
    int maxWaitingPerCaller = 32;
    // What callers without a user (anyone holding the public key, counted by address) may have
    // waiting, all together: half the queue, so however many addresses flood it, signed-in users'
    // writes and calls always find the other half.
    int maxWaitingAnonymous = 128;
};

}  // namespace zelmo::gateway
