/*
 * Feeds lists of network kinds to the watch and checks its verdict on each: no value for a
 * baseline or an unchanged set, false when no network is left, true when the set changed and one
 * is up. The watch is called directly, without a platform channel.
 */
#include "ringlane/connectivity_watch.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane::testing {
namespace {

// Reports of the kinds of network that are up, in order, and what the watch makes of each.
TEST(ConnectivityWatchTest, OnlyAChangeAfterTheBaselineTellsWhetherANetworkIsUp) {
    const struct {
        const char* name;
        std::vector<QStringList> reports;
        std::vector<std::optional<bool>> seen;
    } cases[] = {
        {"the first report is the baseline", {{"wifi"}}, {std::nullopt}},
        {"the same kinds again change nothing", {{"wifi", "mobile"}, {"mobile", "wifi"}}, {std::nullopt, std::nullopt}},
        {"none, then a cable", {{"wifi"}, {"none"}, {"ethernet"}}, {std::nullopt, false, true}},
        {"an empty report is no network", {{"vpn"}, {}}, {std::nullopt, false}},
        {"a change of link is a network up", {{"wifi"}, {"mobile"}}, {std::nullopt, true}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh watch for each case, since the baseline is kept between reports.
        ConnectivityWatch watch([](const QStringList&) {});
        std::vector<std::optional<bool>> seen;
        for (const QStringList& kinds : test.reports) {
            seen.push_back(watch.observe(kinds));
        }
        EXPECT_EQ(seen, test.seen);
    }
}

TEST(ConnectivityWatchTest, StoppingForgetsTheBaseline) {
    ConnectivityWatch watch([](const QStringList&) {});
    watch.observe({QStringLiteral("wifi")});
    watch.stop();
    // Without the stop, going from "wifi" to "none" would give false; here it is a new baseline.
    EXPECT_EQ(watch.observe({QStringLiteral("none")}), std::nullopt);
}

}  // namespace
}  // namespace zelmo::ringlane::testing
