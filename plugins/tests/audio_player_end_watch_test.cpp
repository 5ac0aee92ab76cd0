#include "plugins/audio_player_end_watch.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// A 3 s medium whose position has stopped at `stopAt` while the player is in the given state.
struct Case {
    const char* name;
    qint64 stopAt;
    bool playing;
    bool flowing;
    bool ends;
};

class AudioPlayerEndWatchTest : public ::testing::Test {
protected:
    zelmo::ManualClock clock;
    int ended = 0;
    zelmo::plugins::AudioPlayerEndWatch watch{clock, 1000ms, [this] { ++ended; }};
};

TEST_F(AudioPlayerEndWatchTest, ReportsAnEndOnlyWhenPlayingSitsAtTheDuration) {
    const Case cases[] = {
        {"at the duration", 3000, true, true, true},
        {"one update short of it", 2900, true, true, true},
        {"stalled mid-way", 1500, true, true, false},
        {"paused at the end", 3000, false, true, false},
        {"buffering at the end", 3000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ended = 0;
        watch.reset();
        watch.setDuration(3000);
        watch.setPlaying(c.playing);
        watch.setFlowing(c.flowing);
        watch.setPosition(c.stopAt);
        clock.advance(999ms);
        EXPECT_EQ(ended, 0);
        clock.advance(5000ms);
        EXPECT_EQ(ended, c.ends ? 1 : 0) << "reported once, and only after a quiet second";
    }
}

TEST_F(AudioPlayerEndWatchTest, ProgressPauseAndNewMediaStartTheWaitAgain) {
    watch.setDuration(3000);
    watch.setPlaying(true);
    watch.setPosition(2800);
    clock.advance(800ms);
    watch.setPosition(2950);  // still moving: the end may yet come from the player
    clock.advance(800ms);
    EXPECT_EQ(ended, 0);
    watch.setPlaying(false);
    clock.advance(2000ms);
    EXPECT_EQ(ended, 0);
    watch.setPlaying(true);
    clock.advance(999ms);
    EXPECT_EQ(ended, 0);
    clock.advance(1ms);
    EXPECT_EQ(ended, 1);

    // A real end (or another source) leaves nothing to report, even if an old position comes late.
    watch.setPosition(2990);
    watch.reset();
    clock.advance(5000ms);
    EXPECT_EQ(ended, 1);
}

}  // namespace
