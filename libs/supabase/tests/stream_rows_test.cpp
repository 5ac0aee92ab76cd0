/*
 * Pins down how StreamRows keeps a list of rows current: replaceAll() loads a full read, upsert()
 * and remove() apply single changes by key, and snapshot() returns the rows ordered and cut to the
 * limit.
 */
#include "supabase/stream_rows.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

Json row(const char* id, Json at) {
    return {{"id", id}, {"at", std::move(at)}};
}

// Reduces a snapshot to its ids, so that a test can compare order and membership at once.
QStringList ids(const Json& rows) {
    QStringList result;
    for (const Json& r : rows) {
        result.append(QString::fromStdString(r["id"].get<std::string>()));
    }
    return result;
}

TEST(StreamRowsTest, AppliesChangesByKeyThenOrdersAndLimits) {
    // Keyed by id, ordered by at descending, at most three rows in a snapshot.
    StreamRows rows({"id"}, QStringLiteral("at"), false, 3);
    rows.replaceAll(Json::array({row("a", 1), row("b", 2)}));
    EXPECT_EQ(ids(rows.snapshot()), QStringList({"b", "a"}));

    rows.upsert(row("c", 3));  // insert
    rows.upsert(row("a", 10));  // update moves it to the top
    EXPECT_EQ(ids(rows.snapshot()), QStringList({"a", "c", "b"}));

    // The limit cuts the snapshot, not the stored rows: d is hidden now but moves up once c is
    // removed below.
    rows.upsert(row("d", 0));  // beyond the limit
    EXPECT_EQ(ids(rows.snapshot()), QStringList({"a", "c", "b"}));

    EXPECT_TRUE(rows.remove({{"id", "c"}}));  // old record carries only the key
    // The result tells whether a row with that key was held.
    EXPECT_FALSE(rows.remove({{"id", "zz"}}));
    EXPECT_EQ(ids(rows.snapshot()), QStringList({"a", "b", "d"}));

    rows.replaceAll(Json::array({row("x", 5)}));  // a fresh read replaces everything
    EXPECT_EQ(ids(rows.snapshot()), QStringList({"x"}));
}

TEST(StreamRowsTest, OrderComparesLikeKindsOnlyAndIsStable) {
    StreamRows ascending({"id"}, QStringLiteral("at"), true, std::nullopt);
    ascending.replaceAll(Json::array({row("n10", 10), row("n9", 9.5), row("null1", nullptr), row("s-b", "b"),
                                      row("s-a", "a"), row("null2", nullptr)}));
    // Numbers by value (10 after 9.5, not as text); strings by text; nulls and mixed kinds equal, so
    // they keep their places relative to each other.
    const QStringList order = ids(ascending.snapshot());
    // Compared as text, "10" would come before "9.5".
    EXPECT_LT(order.indexOf("n9"), order.indexOf("n10"));
    EXPECT_LT(order.indexOf("s-a"), order.indexOf("s-b"));
    EXPECT_LT(order.indexOf("null1"), order.indexOf("null2"));

    // Timestamps are strings and so compare as text, which matches time order here because they
    // share one layout and offset.
    StreamRows timestamps({"id"}, QStringLiteral("at"), false, 2);
    timestamps.replaceAll(Json::array({row("old", "2025-03-01T09:00:00+00:00"), row("new", "2025-03-01T10:00:00+00:00")}));
    timestamps.upsert(row("newest", "2025-03-01T11:00:00.5+00:00"));
    EXPECT_EQ(ids(timestamps.snapshot()), QStringList({"newest", "new"}));
}

TEST(StreamRowsTest, CompositeKeysMustMatchOnEveryColumn) {
    // With no order column and no limit, rows keep the order they were loaded in, and an update
    // replaces its row in place.
    StreamRows rows({"role", "route_path"}, std::nullopt, false, std::nullopt);
    rows.replaceAll(Json::array({{{"role", "agent"}, {"route_path", "/a"}, {"enabled", true}},
                                 {{"role", "admin"}, {"route_path", "/a"}, {"enabled", true}}}));
    rows.upsert({{"role", "agent"}, {"route_path", "/a"}, {"enabled", false}});
    const Json snapshot = rows.snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0]["enabled"], false);
    EXPECT_EQ(snapshot[1]["enabled"], true);
}

}  // namespace
}  // namespace zelmo::supabase
