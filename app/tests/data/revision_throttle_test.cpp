#include "shared/providers/revision_throttle.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace zelmo {
namespace {

class RevisionThrottleTest : public ::testing::Test {
protected:
    // Milliseconds since the start at which each bump happened.
    std::vector<qint64> bumps;
    ManualClock clock;
    QDateTime start = clock.now();
    RevisionThrottle throttle{clock, 250ms, [this] { bumps.push_back(start.msecsTo(clock.now())); }};

    void changeAt(qint64 ms) {
        clock.advance(std::chrono::milliseconds(ms - start.msecsTo(clock.now())));
        throttle.changed();
    }
};

TEST_F(RevisionThrottleTest, ALoneChangeBumpsAtOnce) {
    changeAt(0);
    EXPECT_EQ(bumps, std::vector<qint64>({0}));
    clock.advance(1000ms);
    EXPECT_EQ(bumps, std::vector<qint64>({0}));
    changeAt(1300);  // after a quiet spell, at once again
    EXPECT_EQ(bumps, std::vector<qint64>({0, 1300}));
}

TEST_F(RevisionThrottleTest, ABurstFoldsIntoOneBumpPerWindowAndItsLastChangeShows) {
    for (qint64 at = 0; at <= 600; at += 20) {  // a bulk write: a change every 20 ms for 0.6 s
        changeAt(at);
    }
    clock.advance(2000ms);
    EXPECT_EQ(bumps, std::vector<qint64>({0, 250, 500, 750}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(RevisionThrottleTest, ChangesInsideOneWindowGiveOneTrailingBump) {
    changeAt(0);
    changeAt(10);
    changeAt(249);
    clock.advance(1000ms);
    EXPECT_EQ(bumps, std::vector<qint64>({0, 250}));
}

}  // namespace
}  // namespace zelmo
