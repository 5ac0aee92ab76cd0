/*
 * Checks that one StreamFilter gives the same condition in both forms a stream needs: a single
 * "column=operator.value" string for the realtime binding, and a name and value pair for the query
 * of the read.
 */
#include "supabase/stream_filter.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

TEST(StreamFilterTest, SameConditionForTheReadAndTheSubscription) {
    // The two forms differ only for in(): the channel string leaves a plain value such as a bare,
    // while the query parameter quotes each value.
    const struct {
        StreamFilter filter;
        QString channel;
        std::pair<QString, QString> param;
    } cases[] = {
        {StreamFilter::eq("id", 7), "id=eq.7", {"id", "eq.7"}},
        {StreamFilter::gte("at", "2025-03-01T10:00:00+02:00"), "at=gte.2025-03-01T10:00:00+02:00",
         {"at", "gte.2025-03-01T10:00:00+02:00"}},
        {StreamFilter::lte("n", 2.5), "n=lte.2.5", {"n", "lte.2.5"}},
        {StreamFilter::neq("s", "a,b"), "s=neq.a,b", {"s", "neq.a,b"}},
        // Plain values go bare (as the hosted service expects them); others are quoted and escaped.
        {StreamFilter::in("s", {"a", "b c", "d,e", "(f)", "g\"h\\", ""}),
         R"x(s=in.(a,"b c","d,e","(f)","g\"h\\",""))x",
         {"s", R"x(in.("a","b c","d,e","(f)","g\"h\\",""))x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.filter.toChannelFilter(), c.channel);
        EXPECT_EQ(c.filter.toFilter().toParam(), c.param) << c.channel.toStdString();
    }
}

}  // namespace
}  // namespace zelmo::supabase
