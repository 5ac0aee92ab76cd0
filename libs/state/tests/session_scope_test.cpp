/*
 * Checks the two scopes a provider can have: by default it ends with the session, and one marked
 * global stays. The tests build chains of logging providers and counters, end the session on the
 * container, and compare the disposal log, the remaining names and the values read afterwards.
 * They also show that replacements survive, that a global provider may not depend on a session
 * one, and that a selection takes the scope of its source.
 */
#include "counter.h"
#include "provider_log.h"
#include "qt_printers.h"

#include "state/future_provider.h"
#include "state/override.h"
#include "state/provider.h"
#include "state/provider_container.h"
#include "state/select.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

using namespace zelmo::state;
using zelmo::state::test::Counter;

namespace {

class SessionScope : public zelmo::state::test::ProviderLog {};

const NotifierProvider<Counter> sessionCounterProvider{"sessionCounter"};
const NotifierProvider<Counter> globalCounterProvider{"globalCounter", global};

TEST_F(SessionScope, EndingTheSessionDisposesItsProvidersDependentsFirstAndKeepsTheGlobalOnes) {
    // Each provider keeps pointers to its inputs, so these locals have to outlive the container
    // declared after them.
    const auto config = logged("config", {}, global);
    const auto repository = logged("repository", {&config});
    const auto rows = logged("rows", {&repository});
    const auto badge = logged("badge", {&rows}, autoDispose);
    ProviderContainer container;
    container.read(rows);
    std::vector<int> heard;
    const ProviderSubscription badgeShown = container.listen(badge, [&](int value) { heard.push_back(value); });
    container.notifier(sessionCounterProvider).set(7);
    container.notifier(globalCounterProvider).set(3);
    // Drops the entries from building, so the next comparison sees disposals alone.
    log.clear();

    container.endSession();

    // A dependent goes before what it watches: the badge, then the rows, then the repository. The
    // global config is not disposed.
    EXPECT_EQ(log, (QStringList{"-badge", "-rows", "-repository"}));
    EXPECT_EQ(container.providerNames(), (QStringList{"config", "globalCounter"}));
    EXPECT_FALSE(badgeShown.isActive()) << "a listener of the old session hears nothing more";
    // The next session starts from nothing; the global state stays as it was.
    EXPECT_EQ(container.read(sessionCounterProvider), 0);
    EXPECT_EQ(container.read(globalCounterProvider), 3);
    log.clear();
    container.read(rows);
    // A provider logs before it watches its inputs, hence rows ahead of repository; config is
    // still built and adds no entry.
    EXPECT_EQ(log, (QStringList{"+rows", "+repository"}));
    EXPECT_TRUE(heard.empty());
}

TEST_F(SessionScope, OverridesOutliveTheSession) {
    const auto source = logged("source");
    // The replacement returns 42 where the original, with no inputs, would sum to 0, so the second
    // read proves it is still in force.
    ProviderContainer container({overrideWith(source, [](Ref&) { return 42; })});
    EXPECT_EQ(container.read(source), 42);
    container.endSession();
    EXPECT_EQ(container.read(source), 42);
}

TEST_F(SessionScope, AGlobalProviderCannotWatchOrListenToASessionOneButMayReadIt) {
    // Watching would tie a provider that survives the session to one that ends with it, so it is
    // refused with an exception, and listening likewise.
    const Provider<int> watching{"watching", [](Ref& ref) { return ref.watch(sessionCounterProvider); }, global};
    const Provider<int> listening{"listening", [](Ref& ref) {
        ref.listen(sessionCounterProvider, [](int) {});
        return 0;
    }, global};
    // A plain read takes the value once and leaves no dependency behind, so it is allowed.
    const Provider<int> reading{"reading", [](Ref& ref) { return ref.read(sessionCounterProvider); }, global};
    ProviderContainer container;
    EXPECT_THROW(container.read(watching), std::logic_error);
    EXPECT_THROW(container.read(listening), std::logic_error);
    EXPECT_EQ(container.read(reading), 0);
}

TEST_F(SessionScope, ASelectionLivesInTheScopeOfItsSource) {
    const Provider<int> parity{"parity", [](Ref& ref) {
        return ref.watch(select(globalCounterProvider, [](int value) { return value % 2; }));
    }, global};
    // Fails although it watches a selection and not the counter directly, because the selection
    // counts as a session provider too.
    const Provider<int> sessionParity{"sessionParity", [](Ref& ref) {
        return ref.watch(select(sessionCounterProvider, [](int value) { return value % 2; }));
    }, global};
    ProviderContainer container;
    container.notifier(globalCounterProvider).set(5);
    // 5 % 2 gives 1.
    EXPECT_EQ(container.read(parity), 1);
    EXPECT_THROW(container.read(sessionParity), std::logic_error);
    container.endSession();
    // A selection is listed under its source's name with ".select" added, which makes its scope
    // visible after the session has ended.
    EXPECT_TRUE(container.providerNames().contains("globalCounter.select"));
    EXPECT_FALSE(container.providerNames().contains("sessionCounter.select"));
}

}  // namespace
