/*
 * Exercises rebuilds along provider graphs: chains, diamonds, unchanged values, reads, listeners,
 * cycles and failures. A test typically sets a Counter and compares build counts and heard values,
 * where the first build counts as one. Providers that are listened to are rebuilt during set();
 * the others wait for the next read. State lives in the container, so a new one starts the shared
 * source at 0 again.
 */
#include "counter.h"
#include "qt_printers.h"

#include "state/circular_dependency_error.h"
#include "state/provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace zelmo::state;
using zelmo::state::test::Counter;

namespace {

const NotifierProvider<Counter> sourceProvider{"source"};

}  // namespace

TEST(Dependencies, AChangeAtTheEndOfAChainRebuildsEachLinkOnce) {
    int builtB = 0;
    int builtA = 0;
    const Provider<int> b{"b", [&](Ref& ref) { ++builtB; return ref.watch(sourceProvider) * 10; }};
    const Provider<int> a{"a", [&](Ref& ref) { ++builtA; return ref.watch(b) + 1; }};
    ProviderContainer container;
    std::vector<std::pair<std::optional<int>, int>> heard;
    const auto subscription = container.listen(a, [&](const std::optional<int>& previous, int next) {
        heard.emplace_back(previous, next);
    });

    // b goes from 0 to 20 and a from 1 to 21, so the listener hears the pair {1, 21}.
    container.notifier(sourceProvider).set(2);

    EXPECT_EQ(builtB, 2);
    EXPECT_EQ(builtA, 2);
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{1, 21}}));
}

TEST(Dependencies, ADiamondRebuildsItsTipOnceWithBothSidesUpToDate) {
    int builtTip = 0;
    const Provider<int> left{"left", [](Ref& ref) { return ref.watch(sourceProvider) + 1; }};
    const Provider<int> right{"right", [](Ref& ref) { return ref.watch(sourceProvider) * 2; }};
    const Provider<QString> tip{"tip", [&](Ref& ref) {
        ++builtTip;
        return QStringLiteral("%1/%2").arg(ref.watch(left)).arg(ref.watch(right));
    }};
    ProviderContainer container;
    QStringList heard;
    const auto subscription = container.listen(tip, [&](const QString& next) { heard << next; });

    // left becomes 6 and right 10. A tip built once per side would raise the count to 3 and could
    // show a mix such as 6/0.
    container.notifier(sourceProvider).set(5);

    EXPECT_EQ(builtTip, 2);
    EXPECT_EQ(heard, QStringList{"6/10"});
}

TEST(Dependencies, AnUnchangedValueStopsThePropagation) {
    int builtParity = 0;
    int builtLabel = 0;
    const Provider<bool> parity{"parity", [&](Ref& ref) { ++builtParity; return ref.watch(sourceProvider) % 2 == 1; }};
    const Provider<QString> label{"label", [&](Ref& ref) { ++builtLabel; return ref.watch(parity) ? "odd" : "even"; }};
    ProviderContainer container;
    int heard = 0;
    const auto subscription = container.listen(label, [&](const QString&) { ++heard; });

    // 0 and 2 are both even: parity is rebuilt, stays false, and label is not run again.
    container.notifier(sourceProvider).set(2);

    EXPECT_EQ(builtParity, 2);
    EXPECT_EQ(builtLabel, 1);
    EXPECT_EQ(heard, 0);
}

TEST(Dependencies, UnlistenedDependentsRebuildWhenNextRead) {
    int built = 0;
    const Provider<int> doubled{"doubled", [&](Ref& ref) { ++built; return ref.watch(sourceProvider) * 2; }};
    ProviderContainer container;
    EXPECT_EQ(container.read(doubled), 0);

    container.notifier(sourceProvider).set(1);
    container.notifier(sourceProvider).set(4);
    // Neither change caused a build; the read then skips the value 1 and computes 4 * 2.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(container.read(doubled), 8);
    EXPECT_EQ(built, 2);
}

TEST(Dependencies, ReadDoesNotSubscribe) {
    int built = 0;
    const Provider<int> snapshot{"snapshot", [&](Ref& ref) { ++built; return ref.read(sourceProvider); }};
    ProviderContainer container;
    const auto subscription = container.listen(snapshot, [](int) {});

    // No edge was made, so the snapshot keeps the 0 it read while the source moves to 3.
    container.notifier(sourceProvider).set(3);

    EXPECT_EQ(built, 1);
    EXPECT_EQ(container.read(snapshot), 0);
}

TEST(Dependencies, RefListenCallsBackUntilTheListeningBuildEnds) {
    std::vector<std::pair<std::optional<int>, int>> heard;
    const Provider<int> logger{"logger", [&](Ref& ref) {
        ref.listen(sourceProvider, [&](const std::optional<int>& previous, int next) { heard.emplace_back(previous, next); });
        return 0;
    }};
    ProviderContainer container;
    container.read(logger);
    container.notifier(sourceProvider).set(1);
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{0, 1}}));

    // The rebuild drops the old subscription and makes a new one: each change is heard once.
    container.invalidate(logger);
    // Nobody listens to logger, so this read is what runs the rebuild.
    container.read(logger);
    container.notifier(sourceProvider).set(2);
    // One entry from before the rebuild and one after; a leftover subscription would make it 3.
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Dependencies, FireImmediatelyDeliversTheCurrentStateWithoutPrevious) {
    ProviderContainer container;
    // Set before listening, so the 4 can only come from the immediate call that the `true`
    // argument asks for.
    container.notifier(sourceProvider).set(4);
    std::vector<std::pair<std::optional<int>, int>> heard;
    const auto subscription = container.listen(
        sourceProvider, [&](const std::optional<int>& previous, int next) { heard.emplace_back(previous, next); }, true);
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{std::nullopt, 4}}));
}

TEST(Dependencies, CyclesThrowInsteadOfHanging) {
    const Provider<int>* pongAddress = nullptr;
    // Captured by reference, because pong does not exist yet; the pointer is set before the first
    // read runs this.
    const Provider<int> ping{"ping", [&](Ref& ref) { return ref.watch(*pongAddress); }};
    const Provider<int> pong{"pong", [&](Ref& ref) { return ref.watch(ping); }};
    pongAddress = &pong;
    const Provider<int> self{"self", [&](Ref& ref) { return ref.watch(self) + 1; }};
    ProviderContainer container;

    try {
        container.read(ping);
        FAIL() << "expected a CircularDependencyError";
    } catch (const CircularDependencyError& error) {
        // ping is still building when pong watches it, and the path is closed with the name it
        // began with.
        EXPECT_STREQ(error.what(), "circular provider dependency: ping -> pong -> ping");
    }
    EXPECT_THROW(container.read(self), CircularDependencyError);
}

TEST(Dependencies, AFailedBuildRethrowsOnReadAndRecoversWhenItsInputChanges) {
    const Provider<int> checked{"checked", [](Ref& ref) {
        // Watched before the throw, so the failed build still depends on the source and is run
        // again once that changes.
        const int value = ref.watch(sourceProvider);
        if (value < 0) {
            throw std::invalid_argument("negative");
        }
        return value;
    }};
    const Provider<int> plusOne{"plusOne", [&](Ref& ref) { return ref.watch(checked) + 1; }};
    ProviderContainer container;
    std::vector<int> heard;
    const auto subscription = container.listen(plusOne, [&](int next) { heard.push_back(next); });

    container.notifier(sourceProvider).set(-1);
    EXPECT_THROW(container.read(checked), std::invalid_argument);
    EXPECT_THROW(container.read(plusOne), std::invalid_argument);

    container.notifier(sourceProvider).set(1);
    EXPECT_EQ(container.read(plusOne), 2);
    // The build that failed at -1 was not heard, and 1 gives 1 + 1.
    EXPECT_EQ(heard, std::vector<int>{2});
}
