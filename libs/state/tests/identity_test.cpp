/*
 * Checks what stays visible when providers rebuild for the same member and what is dropped when
 * the member changes. The controller feeds the member provider, which declares the member's id as
 * its identity; the inbox loads from that member, and the summary from the inbox. Both listeners
 * record from construction on, so a test just changes the member, advances the clock and compares
 * the two histories. A new role under the same id keeps old data marked as refreshing, while a new
 * id sends both back to loading.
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

using namespace std::chrono_literals;
using namespace zelmo::state;
using zelmo::ManualClock;
using zelmo::state::test::Member;
using zelmo::state::test::memberControllerProvider;
using zelmo::state::test::memberProvider;

namespace {

QString describe(const AsyncValue<QString>& value) {
    const QString shown = value.when([](const QString& data) { return data; },
                                     [](std::exception_ptr) { return QStringLiteral("error"); },
                                     [] { return QStringLiteral("loading"); });
    return value.isRefreshing() ? shown + QStringLiteral(" (refreshing)") : shown;
}

// The member's inbox, loaded for their role (not their presence), and a summary built from it that
// declares no identity of its own.
class IdentityTest : public ::testing::Test {
protected:
    // The 110 ms cover the inbox's 100 and the summary's 10 after it, so both have settled on
    // return.
    void setMember(Member member) {
        container.notifier(memberControllerProvider).set(std::move(member));
        clock.advance(110ms);
    }

    ManualClock clock;
    int loads = 0;
    const FutureProvider<QString> inbox{"inbox", [this](Ref& ref) -> QCoro::Task<QString> {
        // Watching the role alone keeps a presence change from starting a load.
        const QString role = ref.watch(select(memberProvider, [](const Member& m) { return m.role; }));
        // Read without being watched: a new id reaches this provider through the identity, not
        // through this line.
        const QString owner = ref.read(memberProvider).id;
        const int load = ++loads;
        co_await clock.sleep(100ms);
        co_return QStringLiteral("%1 %2 #%3").arg(owner, role).arg(load);
    }};
    const FutureProvider<QString> summary{"summary", [this](Ref& ref) -> QCoro::Task<QString> {
        // Watches the whole state, not just the data, so the summary also rebuilds when the inbox
        // turns to refreshing.
        const AsyncValue<QString> mail = ref.watch(inbox);
        co_await clock.sleep(10ms);
        co_return mail.valueOrNull().value_or(QStringLiteral("nothing")) + QStringLiteral(" summed");
    }};
    ProviderContainer container;
    QStringList inboxShown;
    QStringList summaryShown;
    // Listening starts in these initialisers and reports at once, so the clock, providers,
    // container and lists must be declared above them. Destruction runs in reverse and ends the
    // subscriptions before the container.
    ProviderSubscription inboxSubscription =
        container.listen(inbox, [this](const AsyncValue<QString>& next) { inboxShown << describe(next); }, true);
    ProviderSubscription summarySubscription =
        container.listen(summary, [this](const AsyncValue<QString>& next) { summaryShown << describe(next); }, true);
};

}  // namespace

TEST_F(IdentityTest, ARebuildForTheSameMemberKeepsThePreviousDataMarkedAsReloading) {
    // Leaves three summary entries before the first real one: "loading", "nothing summed" built on
    // the loading inbox, and the same text refreshing once the inbox arrives. The `mid(3)` below
    // skips them.
    clock.advance(110ms);
    setMember({"ann", "agent", "busy"});  // presence only: nothing reloads
    setMember({"ann", "admin", "busy"});

    EXPECT_EQ(loads, 2);
    EXPECT_EQ(inboxShown, (QStringList{"loading", "ann agent #1", "ann agent #1 (refreshing)", "ann admin #2"}));
    // The summary follows each state of the inbox, its reload included, and never empties meanwhile.
    EXPECT_EQ(summaryShown.mid(3), (QStringList{"ann agent #1 summed", "ann agent #1 summed (refreshing)",
                                                "ann agent #1 summed", "ann agent #1 summed (refreshing)",
                                                "ann admin #2 summed"}));
}

TEST_F(IdentityTest, ARebuildForAnotherMemberShowsNothingOfThePreviousOne) {
    clock.advance(110ms);
    const qsizetype summaryBefore = summaryShown.size();
    // The same role: the projection is unchanged, yet everything built for ann is dropped at once.
    container.notifier(memberControllerProvider).set({"bob", "agent", "available"});
    // Checked before the clock moves: the old data disappears during the `set` call itself, not
    // when the new load ends.
    EXPECT_EQ(inboxShown.back(), QStringLiteral("loading"));
    EXPECT_EQ(summaryShown.back(), QStringLiteral("loading"));
    clock.advance(110ms);

    EXPECT_EQ(inboxShown, (QStringList{"loading", "ann agent #1", "loading", "bob agent #2"}));
    // At 10 ms the summary finishes on an inbox still loading, giving "nothing summed"; at 100 ms
    // the inbox arrives and at 110 ms the summary has caught up.
    EXPECT_EQ(summaryShown.mid(summaryBefore), (QStringList{"loading", "nothing summed", "nothing summed (refreshing)", "bob agent #2 summed"}));
}
