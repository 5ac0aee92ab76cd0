#include "../../../libs/supabase/tests/fake_transport.h"

#include "base/manual_clock.h"
#include "features/softphone/data/call_status_watch.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelmo {
namespace {

using namespace std::chrono_literals;
using supabase::test::FakeTransport;

// The watch's once-a-second poll against a backend that takes 2.5 s to answer: a tick that finds
// the previous poll still out sends no second request, and the answer is passed on once.
TEST(CallStatusWatch, ATickWhileAPollIsOutSendsNoSecondPoll) {
    ManualClock clock;
    auto transport = std::make_shared<FakeTransport>(
        [](const supabase::HttpRequest&) { return supabase::test::jsonReply(200, Json::array({{{"status", "ringing"}}})); });
    transport->clock = &clock;
    transport->latency = 2500ms;
    supabase::SupabaseClient backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                                     supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr,
                                                             .clock = &clock, .transport = transport});
    const auto polls = [&] {
        return std::ranges::count_if(transport->requests, [](const supabase::HttpRequest& request) {
            return supabase::test::decodedQuery(request).contains(QLatin1String("select=status"));
        });
    };
    const auto settle = [] { zelmo::testing::pumpUntil([] { return false; }, 20); };
    QStringList seen;
    CallStatusWatch watch(backend, clock, QStringLiteral("log-1"), [&](const QString& status) { seen << status; });
    settle();
    EXPECT_EQ(polls(), 1);

    for (int tick = 1; tick <= 2; ++tick) {
        clock.advance(1s);
        settle();
        EXPECT_EQ(polls(), 1) << "tick " << tick;
    }
    clock.advance(500ms);  // the first poll's answer
    settle();
    EXPECT_EQ(seen, QStringList{QStringLiteral("ringing")});
    clock.advance(500ms);
    settle();
    EXPECT_EQ(polls(), 2) << "the tick after the answer polls again";
}

}  // namespace
}  // namespace zelmo
