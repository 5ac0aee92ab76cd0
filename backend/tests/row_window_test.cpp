/*
 * Checks how RowWindow::of folds a Range header, its unit, an offset and a limit into a single
 * window of rows. A table of cases covers the combinations, and a separate test covers the range
 * that is refused with an exception.
 */
#include "rest/rest_error.h"
#include "rest/row_window.h"

#include <gtest/gtest.h>

#include <optional>

using zelmo::gateway::RestError;
using zelmo::gateway::RowWindow;

TEST(RowWindowTest, RangeHeaderIntersectsOffsetAndLimit) {
    const std::optional<long long> none;
    const struct {
        const char* range;
        const char* unit;
        std::optional<long long> offset;
        std::optional<long long> limit;
        // Both ends of a range count, so 0-24 is 25 rows. With 10-19, offset 15 and limit 100 the
        // window runs from 15 to 19: offset 15, limit 5. No limit means open-ended, while 0 means
        // no rows.
        long long wantOffset;
        std::optional<long long> wantLimit;
    } cases[] = {
        {"", "", none, none, 0, none},
        {"0-24", "items", none, none, 0, 25},
        {"0-24", "", none, none, 0, 25},
        {"25-", "", none, none, 25, none},
        {" 1000-1999 ", "", none, none, 1000, 1000},
        {"", "", 20, 10, 20, 10},
        {"0-99", "", 50, none, 50, 50},      // offset inside the range
        {"0-99", "", 10, 20, 10, 20},        // limit inside the range
        {"10-19", "", 15, 100, 15, 5},       // overlapping ends
        {"0-9", "", 50, 5, 50, 0},           // disjoint: nothing
        {"5-5", "", none, none, 5, 1},
        {"0-24", "bytes", none, none, 0, none},  // another unit is not ours
        {"abc", "", 3, none, 3, none},           // unreadable: ignored
        {"-5", "", none, none, 0, none},
    };
    for (const auto& c : cases) {
        const RowWindow window = RowWindow::of(c.range, c.unit, c.offset, c.limit);
        EXPECT_EQ(window.offset, c.wantOffset) << c.range;
        EXPECT_EQ(window.limit, c.wantLimit) << c.range;
    }
}

TEST(RowWindowTest, InvertedRangeIsRefused) {
    try {
        RowWindow::of("10-2", "items", std::nullopt, std::nullopt);
        FAIL() << "accepted an inverted range";
    } catch (const RestError& error) {
        // 416 is the HTTP status for a range that cannot be satisfied.
        EXPECT_EQ(error.status(), 416);
    }
}
