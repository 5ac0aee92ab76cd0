/*
 * Pins down when EventStream hands values to its listeners: a new one first gets the most recent
 * value, and delivery stops once its Subscription is cancelled or destroyed.
 */
#include "supabase/event_stream.h"

#include <gtest/gtest.h>

#include <QString>

namespace zelmo::supabase {
namespace {

TEST(EventStreamTest, NewListenerGetsTheLatestValueThenLaterOnes) {
    EventStream<int> stream;
    std::vector<int> early;
    Subscription first = stream.subscribe([&](int v) { early.push_back(v); });
    EXPECT_TRUE(early.empty());  // nothing to replay yet
    stream.publish(1);
    stream.publish(2);

    std::vector<int> late;
    Subscription second = stream.subscribe([&](int v) { late.push_back(v); });
    EXPECT_EQ(late, std::vector<int>{2});
    stream.publish(3);
    EXPECT_EQ(early, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(late, (std::vector<int>{2, 3}));

    // Tries both ways to end a subscription: an explicit cancel, and destroying the handle after
    // moving it into a scope that ends at once. The 4 published next must reach neither vector.
    second.cancel();
    { Subscription dropped = std::move(first); }
    stream.publish(4);
    EXPECT_EQ(early.back(), 3);
    EXPECT_EQ(late.back(), 3);
}

TEST(EventStreamTest, ListenersMayCancelThemselvesAndOthersWhileNotified) {
    EventStream<int> stream;
    // Both handles exist before the first lambda captures them, so it can cancel b, which is
    // assigned later.
    Subscription a;
    Subscription b;
    int aCalls = 0;
    int bCalls = 0;
    a = stream.subscribe([&](int) {
        ++aCalls;
        a.cancel();
        b.cancel();
    });
    b = stream.subscribe([&](int) { ++bCalls; });
    stream.publish(1);
    stream.publish(2);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
}

}  // namespace
}  // namespace zelmo::supabase
