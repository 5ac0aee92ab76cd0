/*
 * Checks when providers are cleaned up: with their container, before a rebuild, and, for
 * autoDispose ones, when the last listener or watcher leaves. The fixture's log takes `+name` when
 * a provider is built and `-name` when that build ends, so comparing it checks order as well as
 * number. The last tests cover the subscription handle.
 */
#include "counter.h"
#include "provider_log.h"
#include "qt_printers.h"

#include "state/provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

using namespace zelmo::state;
using zelmo::state::test::Counter;

namespace {

class DisposalLog : public zelmo::state::test::ProviderLog {};

const NotifierProvider<Counter> switchProvider{"switch"};

}  // namespace

TEST_F(DisposalLog, DestroyingTheContainerDisposesDependentsBeforeTheirDependencies) {
    const auto c = logged("c");
    const auto b = logged("b", {&c});
    const auto unrelated = logged("unrelated");
    const auto a = logged("a", {&b});
    {
        ProviderContainer container;
        container.read(c);  // created first, disposed last
        container.read(a);
        container.read(unrelated);
        log.clear();
    }
    // a starts building before b, so simply reversing that order would put -b ahead of -a;
    // dependents must go first.
    EXPECT_EQ(log, (QStringList{"-unrelated", "-a", "-b", "-c"}));
}

TEST_F(DisposalLog, OnDisposeRunsBeforeARebuild) {
    const auto a = logged("a");
    ProviderContainer container;
    container.read(a);
    container.refresh(a);
    EXPECT_EQ(log, (QStringList{"+a", "-a", "+a"}));
}

TEST_F(DisposalLog, AutoDisposeFollowsTheLastListenerAndWatcher) {
    const auto leaf = logged("leaf", {}, autoDispose);
    const auto top = logged("top", {&leaf}, autoDispose);
    ProviderContainer container;

    auto subscription = container.listen(top, [](int) {});
    EXPECT_EQ(log, (QStringList{"+top", "+leaf"}));

    // top loses its last listener and goes first; that takes the last watcher from leaf, which
    // follows.
    subscription.reset();
    EXPECT_EQ(log, (QStringList{"+top", "+leaf", "-top", "-leaf"}));
    EXPECT_FALSE(container.contains(top));
    EXPECT_FALSE(container.contains(leaf));

    const auto again = container.listen(top, [](int) {});
    EXPECT_EQ(log.last(), "+leaf");
}

TEST_F(DisposalLog, AnAutoDisposeProviderSurvivesTheRebuildOfItsWatcher) {
    const auto leaf = logged("leaf", {}, autoDispose);
    const auto top = logged("top", {&leaf});
    ProviderContainer container;
    container.read(top);
    // leaf has no watcher between the end of the old build and the new watch, yet no -leaf
    // appears.
    container.refresh(top);
    EXPECT_EQ(log, (QStringList{"+top", "+leaf", "-top", "+top"}));
}

TEST_F(DisposalLog, AWatcherThatStopsWatchingReleasesAnAutoDisposeProvider) {
    const auto leaf = logged("leaf", {}, autoDispose);
    const Provider<int> conditional{"conditional", [&](Ref& ref) {
        return ref.watch(switchProvider) == 0 ? ref.watch(leaf) : -1;
    }};
    ProviderContainer container;
    const auto subscription = container.listen(conditional, [](int) {});
    ASSERT_TRUE(container.contains(leaf));

    // At 0 the builder watches leaf; at 1 it takes the other branch, and leaf is left without a
    // watcher. conditional itself does not write to the log.
    container.notifier(switchProvider).set(1);
    EXPECT_FALSE(container.contains(leaf));
    EXPECT_EQ(log, (QStringList{"+leaf", "-leaf"}));
}

TEST_F(DisposalLog, ReadingAnAutoDisposeProviderWithoutListeningDisposesItAfterTheRead) {
    const auto once = logged("once", {}, autoDispose);
    ProviderContainer container;
    EXPECT_EQ(container.read(once), 0);
    EXPECT_EQ(log, (QStringList{"+once", "-once"}));
}

TEST(ProviderSubscription, IsMoveOnlyAndMayOutliveItsContainer) {
    const NotifierProvider<Counter> counter{"counter"};
    int heard = 0;
    ProviderSubscription kept;
    {
        ProviderContainer container;
        auto subscription = container.listen(counter, [&](int) { ++heard; });
        kept = std::move(subscription);
        // The move must leave the old handle empty, or its destructor would remove the listener
        // that kept now owns.
        EXPECT_FALSE(subscription.isActive());
        EXPECT_TRUE(kept.isActive());

        container.notifier(counter).set(1);
        EXPECT_EQ(heard, 1);

        kept.reset();
        container.notifier(counter).set(2);
        EXPECT_EQ(heard, 1);

        kept = container.listen(counter, [&](int) { ++heard; });
    }
    EXPECT_FALSE(kept.isActive());
    kept.reset();  // the container is gone: nothing to do, nothing to crash
}

TEST(ProviderSubscription, AListenerMayUnsubscribeOthersWhileBeingNotified) {
    const NotifierProvider<Counter> counter{"counter"};
    ProviderContainer container;
    QStringList heard;
    // Declared before the first listener, which captures it, and filled in afterwards.
    ProviderSubscription second;
    const auto first = container.listen(counter, [&](int) {
        heard << "first";
        second.reset();
    });
    second = container.listen(counter, [&](int) { heard << "second"; });
    // The first callback removes the second after the notification has begun, so the notifier must
    // look again before calling each one.
    container.notifier(counter).set(1);
    EXPECT_EQ(heard, QStringList{"first"});
}
