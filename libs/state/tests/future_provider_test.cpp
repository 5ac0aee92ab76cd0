/*
 * Exercises future providers on a hand-driven clock, so a load finishes exactly when a test
 * advances time and nothing waits on a real timer. Most tests listen to a provider, move the
 * clock, and compare the recorded texts with the expected sequence of states. The fixture's own
 * provider encodes its input and its build number in its result, which lets an expected text tell
 * which build produced it. The cases run from plain loading and refreshing to superseded,
 * disposed, cyclic, self-reloading and immediately finished builds.
 */
#include "counter.h"
#include "qt_printers.h"

#include "state/circular_dependency_error.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/provider_container.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo::state;
using zelmo::ManualClock;
using zelmo::state::test::Counter;

namespace {

// Shared by the tests, but its value lives in the container, so a test with a new container starts
// again from 0.
const NotifierProvider<Counter> inputProvider{"input"};

// Flattens a state to text so that sequences compare as string lists; the suffix tells a kept
// result under reload from a settled one.
QString describe(const AsyncValue<int>& value) {
    const QString shown = value.when([](int data) { return QString::number(data); },
                                     [](std::exception_ptr) { return QStringLiteral("error"); },
                                     [] { return QStringLiteral("loading"); });
    return value.isRefreshing() ? shown + QStringLiteral(" (refreshing)") : shown;
}

// A future provider that loads `input * 10 + build number` after `delay`, logging every state it shows.
class FutureProviderTest : public ::testing::Test {
protected:
    // The final `true` reports the current state at once, which is why the recorded lists begin
    // with "loading".
    ProviderSubscription record(ProviderContainer& container, const FutureProvider<int>& provider) {
        return container.listen(provider, [this](const AsyncValue<int>& next) { shown << describe(next); }, true);
    }

    ManualClock clock;
    int builds = 0;
    std::chrono::milliseconds delay = 100ms;
    // Input and build number are taken before the await, so they belong to the start of the build:
    // input 2 in the third build gives 23. `delay` is also read then, so changing it later affects
    // just the builds that follow.
    const FutureProvider<int> loaded{"loaded", [this](Ref& ref) -> QCoro::Task<int> {
        const int input = ref.watch(inputProvider);
        const int build = ++builds;
        co_await clock.sleep(delay);
        co_return input * 10 + build;
    }};
    QStringList shown;
};

}  // namespace

TEST_F(FutureProviderTest, LoadsThenShowsDataOrError) {
    const FutureProvider<int> failing{"failing", [this](Ref&) -> QCoro::Task<int> {
        co_await clock.sleep(10ms);
        throw std::runtime_error("offline");
    }};
    ProviderContainer container;
    const auto subscription = record(container, loaded);
    // Reading is enough to start the build, with no listener; the first answer is the loading
    // state.
    EXPECT_TRUE(container.read(failing).isLoading());

    clock.advance(100ms);
    EXPECT_EQ(shown, (QStringList{"loading", "1"}));
    // The failing load was due after 10 ms, so the 100 ms step has already completed it; its
    // exception arrives as a state and is not thrown by the read.
    const auto failure = container.read(failing);
    ASSERT_TRUE(failure.hasError());
    EXPECT_THROW(std::rethrow_exception(failure.error()), std::runtime_error);
}

TEST_F(FutureProviderTest, RefreshKeepsThePreviousResultVisibleWhileReloading) {
    ProviderContainer container;
    const auto subscription = record(container, loaded);
    clock.advance(100ms);

    // The refresh returns the state straight after the restart, which is still the old result, now
    // marked.
    EXPECT_EQ(describe(container.refresh(loaded)), "1 (refreshing)");
    clock.advance(100ms);
    // With a listener present no read is needed to start the reload: the next 100 ms are enough to
    // finish it.
    container.invalidate(loaded);
    clock.advance(100ms);
    EXPECT_EQ(shown, (QStringList{"loading", "1", "1 (refreshing)", "2", "2 (refreshing)", "3"}));
}

TEST_F(FutureProviderTest, AChangedInputKeepsThePreviousResultVisibleWhileReloading) {
    const FutureProvider<int> flaky{"flaky", [this](Ref& ref) -> QCoro::Task<int> {
        const int input = ref.watch(inputProvider);
        co_await clock.sleep(delay);
        // Input 0 loads, input 1 fails and input 2 loads again, so the sequence covers a reload
        // from data as well as one from an error.
        if (input == 1) {
            throw std::runtime_error("offline");
        }
        co_return input;
    }};
    ProviderContainer container;
    const auto subscription = record(container, loaded);
    QStringList flakyShown;
    const auto flakySubscription =
        container.listen(flaky, [&](const AsyncValue<int>& next) { flakyShown << describe(next); }, true);
    clock.advance(100ms);

    // Input 1 meets build 2 and gives 12; input 2 meets build 3 and gives 23.
    for (const int input : {1, 2}) {
        container.notifier(inputProvider).set(input);
        clock.advance(100ms);
    }
    EXPECT_EQ(shown, (QStringList{"loading", "1", "1 (refreshing)", "12", "12 (refreshing)", "23"}));
    // An earlier error is kept during a reload just as data is.
    EXPECT_EQ(flakyShown, (QStringList{"loading", "0", "0 (refreshing)", "error", "error (refreshing)", "2"}));
}

TEST_F(FutureProviderTest, ResultsOfASupersededBuildAreDropped) {
    ProviderContainer container;
    const auto subscription = record(container, loaded);
    clock.advance(50ms);
    // The first build is due at 100 ms; the second starts at 50 ms and is due at 250 ms. The steps
    // below stop at 150 and 250 ms, one after each due time.
    delay = 200ms;  // the second build finishes after the first one
    container.invalidate(loaded);

    clock.advance(100ms);  // the first build finishes: too late
    EXPECT_EQ(shown, (QStringList{"loading"}));
    clock.advance(100ms);
    // There was no earlier result to keep, so the restart adds no further entry between "loading"
    // and "2".
    EXPECT_EQ(shown, (QStringList{"loading", "2"}));
}

TEST_F(FutureProviderTest, ADisposedBuildFinishesHarmlessly) {
    const FutureProvider<int> transient{"transient", [this](Ref& ref) -> QCoro::Task<int> {
        co_await clock.sleep(100ms);
        co_return ref.read(inputProvider);  // the Ref throws once the build is over
    }, autoDispose};
    bool heard = false;
    {
        ProviderContainer container;
        auto subscription = container.listen(transient, [&](const AsyncValue<int>&) { heard = true; });
        // Dropping the sole listener disposes the provider immediately, while its coroutine is
        // still asleep on the clock.
        subscription.reset();
        EXPECT_FALSE(container.contains(transient));

        // This second build loses its element in the other way, when the container goes out of
        // scope.
        auto again = container.listen(transient, [&](const AsyncValue<int>&) { heard = true; });
    }
    clock.advance(100ms);  // both builds finish after their element and container are gone
    EXPECT_FALSE(heard);
}

TEST_F(FutureProviderTest, ACycleClosedAfterAnAwaitBecomesAnError) {
    const FutureProvider<int>* lateAddress = nullptr;
    // Yields 0 while `late` is loading or failed, so the first build of this provider succeeds and
    // the cycle can only close later.
    const Provider<int> watcher{"watcher", [&](Ref& ref) { return ref.watch(*lateAddress).valueOrNull().value_or(0); }};
    const FutureProvider<int> late{"late", [&](Ref& ref) -> QCoro::Task<int> {
        co_await clock.sleep(10ms);
        co_return ref.watch(watcher);
    }};
    // Has to be set before the listen below, whose build dereferences the pointer.
    lateAddress = &late;
    ProviderContainer container;
    const auto subscription = container.listen(watcher, [](int) {});

    // Wakes `late`, which then watches the provider that already depends on it; the exception
    // thrown there ends up as its error state.
    clock.advance(10ms);
    const auto outcome = container.read(late);
    ASSERT_TRUE(outcome.hasError());
    try {
        std::rethrow_exception(outcome.error());
    } catch (const CircularDependencyError& error) {
        EXPECT_STREQ(error.what(), "circular provider dependency: late -> watcher -> late");
    }
}

TEST_F(FutureProviderTest, APollingProviderReloadsItselfUntilDisposed) {
    const FutureProvider<int> polled{"polled", [this](Ref& ref) -> QCoro::Task<int> {
        // Started before the await, so the second is counted from the start of a build and not
        // from its result. The callback refers to the build's `ref`, hence the cancel on disposal.
        std::shared_ptr<zelmo::Timer> poll = clock.singleShot(1s, [&ref] { ref.invalidateSelf(); });
        ref.onDispose([poll] { poll->cancel(); });
        co_await clock.sleep(100ms);
        co_return ++builds;
    }, autoDispose};
    ProviderContainer container;
    auto subscription = container.listen(polled, [this](const AsyncValue<int>& next) { shown << describe(next); });

    // Builds start at 0, 1000 and 2000 ms and finish 100 ms later, so 2100 ms ends exactly on the
    // third result.
    clock.advance(2100ms);
    subscription.reset();
    clock.advance(5s);
    EXPECT_EQ(shown, (QStringList{"1", "1 (refreshing)", "2", "2 (refreshing)", "3"}));
    // The third build's poll was due at 3000 ms; no pending timer means the disposal cancelled it.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(FutureProviderTest, ASynchronousResultShowsNoLoadingState) {
    const FutureProvider<int> immediate{"immediate", [](Ref& ref) -> QCoro::Task<int> {
        co_return ref.watch(inputProvider) + 1;
    }};
    ProviderContainer container;
    std::vector<std::pair<std::optional<AsyncValue<int>>, AsyncValue<int>>> heard;
    // A listener with two parameters also receives the state before the change.
    const auto subscription = container.listen(immediate, [&](const auto& previous, const auto& next) {
        heard.emplace_back(previous, next);
    });
    EXPECT_EQ(container.read(immediate), AsyncValue<int>::data(1));

    container.notifier(inputProvider).set(1);
    // One entry for the change from 1 to 2: a rebuild that finishes without suspending reports no
    // refreshing state in between.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, AsyncValue<int>::data(1));
    EXPECT_EQ(heard[0].second, AsyncValue<int>::data(2));
}
