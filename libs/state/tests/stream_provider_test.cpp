/*
 * Tests stream providers by keeping the sink each build receives and pushing events into it by
 * hand, so no real stream or clock is involved. A listener records the states as text, and a
 * second list records which builds were stopped. The cases follow events and errors within one
 * build, then check that a restart or disposal silences the old sink while the last event stays
 * visible until the new build speaks.
 */
#include "counter.h"
#include "qt_printers.h"

#include "state/provider_container.h"
#include "state/stream_provider.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

using namespace zelmo::state;
using zelmo::state::test::Counter;

namespace {

const NotifierProvider<Counter> channelProvider{"channel"};

QString describe(const AsyncValue<QString>& value) {
    const QString shown = value.when([](const QString& data) { return data; },
                                     [](std::exception_ptr) { return QStringLiteral("error"); },
                                     [] { return QStringLiteral("loading"); });
    return value.isRefreshing() ? shown + QStringLiteral(" (refreshing)") : shown;
}

// A stream provider whose builder hands its sink to the test and logs when it is stopped.
class StreamProviderTest : public ::testing::Test {
protected:
    // Reports the current state at once, so listening both starts the first build and records
    // "loading".
    ProviderSubscription record(ProviderContainer& container) {
        return container.listen(events, [this](const AsyncValue<QString>& next) { shown << describe(next); }, true);
    }

    std::vector<StreamSink<QString>> sinks;
    QStringList stopped;
    // The channel is captured by value, so the stop entry names the channel that build started
    // with, not the one that replaced it.
    const StreamProvider<QString> events{"events", [this](Ref& ref, StreamSink<QString> sink) {
        const int channel = ref.watch(channelProvider);
        // Builds append in order: `sinks[0]` belongs to the first build and `sinks[1]` to the one
        // after a restart.
        sinks.push_back(sink);
        ref.onDispose([this, channel] { stopped << QString::number(channel); });
    }, autoDispose};
    QStringList shown;
};

}  // namespace

TEST_F(StreamProviderTest, ShowsLoadingUntilTheFirstEventThenEachEventAndError) {
    ProviderContainer container;
    const auto subscription = record(container);
    // Guards the indexing below; the builder has already run by the time the listen returns.
    ASSERT_EQ(sinks.size(), 1u);

    sinks[0].add("ringing");
    sinks[0].add("answered");
    // An error does not end the stream: the next event is shown as usual.
    sinks[0].addError(std::make_exception_ptr(std::runtime_error("dropped")));
    sinks[0].add("redialled");
    EXPECT_EQ(shown, (QStringList{"loading", "ringing", "answered", "error", "redialled"}));
}

TEST_F(StreamProviderTest, EventsOfAnEndedBuildAreDropped) {
    ProviderContainer container;
    auto subscription = record(container);
    sinks[0].add("first");

    container.notifier(channelProvider).set(1);  // a changed input restarts the stream, keeping the last event
    ASSERT_EQ(sinks.size(), 2u);
    EXPECT_FALSE(sinks[0].isActive());
    // Accepted without complaint but not shown, as the expected list at the end confirms.
    sinks[0].add("stale");
    sinks[1].add("second");
    // The restart runs the old build's disposal callback, so channel 0 is stopped while the
    // provider itself lives on.
    EXPECT_EQ(stopped, QStringList{"0"});

    subscription.reset();  // the last listener leaves: disposed
    EXPECT_EQ(stopped, (QStringList{"0", "1"}));
    sinks[1].add("after disposal");
    EXPECT_EQ(shown, (QStringList{"loading", "first", "first (refreshing)", "second"}));
}

TEST_F(StreamProviderTest, RefreshKeepsTheLastEventUntilTheRestartedStreamSpeaks) {
    ProviderContainer container;
    const auto subscription = record(container);
    sinks[0].add("first");

    // The restart is complete when this returns, since the next line already uses the second sink.
    container.invalidate(events);
    sinks[1].add("second");
    EXPECT_EQ(shown, (QStringList{"loading", "first", "first (refreshing)", "second"}));
}
