/*
 * Checks that watching a projection of a provider rebuilds dependents when the projected value
 * changes, not whenever the source does. A selection acts as a provider of its own, found again by
 * its source and its projection and dropped once nobody listens. The cases count rebuilds for a
 * synchronous member, look selections up in the container, and project a member that loads
 * asynchronously on a manual clock.
 */
#include "live_session.h"
#include "qt_printers.h"

#include "state/future_provider.h"
#include "state/provider.h"
#include "state/provider_container.h"
#include "state/select.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <tuple>

using namespace std::chrono_literals;
using namespace zelmo::state;
using zelmo::ManualClock;
using zelmo::state::test::Member;
using zelmo::state::test::memberControllerProvider;
using zelmo::state::test::memberProvider;

namespace {

// Kept as one named object because a selection is recognised by its projection: writing the same
// lambda twice would give two distinct types. The tuple compares by value, leaving presence out.
const auto memberAccess = [](const Member& member) { return std::tuple(member.id, member.role); };

}  // namespace

TEST(Selection, ADependentRebuildsOnlyWhenItsProjectionChanges) {
    int builds = 0;
    const Provider<QString> greeting{"greeting", [&](Ref& ref) {
        ++builds;
        const auto [id, role] = ref.watch(select(memberProvider, memberAccess));
        return id + QLatin1Char('/') + role;
    }};
    ProviderContainer container;
    QStringList heard;
    const auto subscription = container.listen(greeting, [&](const QString& next) { heard << next; }, true);

    // Both calls change presence alone, so the tuple stays ("ann", "agent") and the build count
    // stays at 1.
    container.notifier(memberControllerProvider).set({"ann", "agent", "busy"});
    container.notifier(memberControllerProvider).set({"ann", "agent", "available"});
    EXPECT_EQ(builds, 1);

    container.notifier(memberControllerProvider).set({"ann", "admin", "available"});
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(heard, (QStringList{"ann/agent", "ann/admin"}));
}

TEST(Selection, SelectionsOfOneSourceAndProjectionShareOneProviderAndAreDisposedWhenUnwatched) {
    ProviderContainer container;
    {
        const auto first = container.listen(select(memberProvider, memberAccess), [](const auto&) {});
        // A second `select` call with the same source and projection finds the provider that the
        // listener created.
        EXPECT_TRUE(container.contains(select(memberProvider, memberAccess)));
        // Another projection of the same source is a different selection, and asking for it does
        // not create it.
        EXPECT_FALSE(container.contains(select(memberProvider, [](const Member& m) { return m.id; })));
    }
    EXPECT_FALSE(container.contains(select(memberProvider, memberAccess)));
}

TEST(Selection, AnAsynchronousSourceIsProjectedWithoutItsReloads) {
    ManualClock clock;
    const FutureProvider<Member> loadedMember{"loadedMember", [&](Ref& ref) -> QCoro::Task<Member> {
        // Read and not watched, so a changed member does not reload this provider; the test has to
        // refresh it explicitly.
        const Member member = ref.read(memberControllerProvider);
        co_await clock.sleep(100ms);
        co_return member;
    }};
    int builds = 0;
    const Provider<QString> role{"role", [&](Ref& ref) {
        ++builds;
        // The projection receives the loaded member, while the result stays an asynchronous state;
        // "-" stands in until data exists.
        return ref.watch(select(loadedMember, [](const Member& m) { return m.role; })).valueOrNull().value_or("-");
    }};
    ProviderContainer container;
    QStringList heard;
    const auto subscription = container.listen(role, [&](const QString& next) { heard << next; }, true);
    clock.advance(100ms);

    container.notifier(memberControllerProvider).set({"ann", "agent", "busy"});
    // The reload yields a member with a new presence but the same role, so neither its refreshing
    // state nor its result reaches the dependent. The two builds counted are the one while loading
    // and the one for the first data.
    container.refresh(loadedMember);
    clock.advance(100ms);
    EXPECT_EQ(heard, (QStringList{"-", "agent"}));
    EXPECT_EQ(builds, 2);
}
