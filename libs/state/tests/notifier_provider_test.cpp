/*
 * Covers providers whose state is held by a notifier object and replaced through its methods. The
 * synchronous cases use a filter controller that watches a page size, to show which changes are
 * heard, that a rebuild reuses the object, and how another provider calls it. The asynchronous
 * cases use a session controller on a manual clock, whose sign-in sets the state before and after
 * an await. They check the order of states and what happens when the notifier is disposed in
 * between.
 */
#include "counter.h"
#include "qt_printers.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"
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

using namespace std::chrono_literals;
using namespace zelmo::state;
using zelmo::ManualClock;
using zelmo::state::test::Counter;

namespace {

const NotifierProvider<Counter> pageSizeProvider{"pageSize"};

struct Filter {
    QString text;
    int pageSize = 0;
    bool operator==(const Filter&) const = default;
};

// Combines a text set by its method with a page size it watches; the build counter lives in the
// object, so it also shows whether a rebuild reused that object.
class FilterController : public Notifier<Filter> {
public:
    Filter build(Ref& ref) override {
        // The first build has no state yet and reading it would throw, so the counter selects an
        // empty text then; later builds carry the old text over.
        const QString text = builds++ == 0 ? QString() : state().text;  // kept across rebuilds
        return {text, ref.watch(pageSizeProvider)};
    }
    // Replaces the whole value, so the page size has to be copied from the current state or it
    // would be lost.
    void setText(const QString& text) { setState({text, state().pageSize}); }

    int builds = 0;
};

// Asks for its state in the very first build, before there is one.
class StateReadTooEarly : public Notifier<int> {
public:
    int build(Ref&) override { return state() + 1; }
};

class SessionController : public AsyncNotifier<QString> {
public:
    explicit SessionController(ManualClock& clock) : m_clock(clock) {}

    QCoro::Task<QString> build(Ref&) override {
        co_await m_clock.sleep(100ms);
        co_return QStringLiteral("restored");
    }

    // The user is taken by value because the coroutine still needs it after the caller's argument
    // is gone.
    QCoro::Task<> signIn(QString user) {
        // Holds the notifier itself across the await; without it, disposal during the sleep could
        // destroy the object whose members are used on resuming.
        const auto alive = keepAlive();
        setState(AsyncValue<QString>::loading());
        co_await m_clock.sleep(50ms);
        // Alive is not the same as mounted: after disposal the object still exists here, but its
        // state must no longer be set.
        if (!isMounted()) {
            co_return;
        }
        if (user.isEmpty()) {
            setState(AsyncValue<QString>::error(std::make_exception_ptr(std::invalid_argument("no user"))));
        } else {
            setState(AsyncValue<QString>::data(user));
        }
    }

private:
    // A reference, so the clock must outlive the controller; the fixture's clock is declared in
    // the fixture, while containers are local to a test.
    ManualClock& m_clock;
};

QString describe(const AsyncValue<QString>& value) {
    return value.when([](const QString& data) { return data; },
                      [](std::exception_ptr) { return QStringLiteral("error"); },
                      [] { return QStringLiteral("loading"); });
}

}  // namespace

TEST(NotifierProvider, MethodsReplaceTheStateAndOnlyRealChangesAreHeard) {
    const NotifierProvider<FilterController> filter{"filter"};
    const Provider<QString> summary{"summary", [&](Ref& ref) { return ref.watch(filter).text.toUpper(); }};
    ProviderContainer container;
    QStringList heard;
    const auto subscription = container.listen(summary, [&](const QString& next) { heard << next; });

    auto& controller = container.notifier(filter);
    controller.setText("ann");
    // Equal to the current state, so nothing is reported: three calls, two entries.
    controller.setText("ann");
    controller.setText("bob");
    EXPECT_EQ(heard, (QStringList{"ANN", "BOB"}));
    EXPECT_EQ(container.read(filter), (Filter{"bob", 0}));
}

TEST(NotifierProvider, AWatchedChangeRebuildsTheSameNotifierObject) {
    const NotifierProvider<FilterController> filter{"filter"};
    ProviderContainer container;
    const auto subscription = container.listen(filter, [](const Filter&) {});
    auto& controller = container.notifier(filter);
    controller.setText("ann");

    // The watched page size triggers the second build; the text "ann" survives because that build
    // reads it from the same object.
    container.notifier(pageSizeProvider).set(50);
    EXPECT_EQ(&container.notifier(filter), &controller);
    EXPECT_EQ(controller.builds, 2);
    EXPECT_EQ(container.read(filter), (Filter{"ann", 50}));
}

TEST(NotifierProvider, ReadingTheStateBeforeTheFirstBuildFails) {
    const NotifierProvider<StateReadTooEarly> early{"early"};
    ProviderContainer container;
    EXPECT_THROW(container.read(early), std::logic_error);
}

TEST(NotifierProvider, OtherProvidersCallNotifiersThroughTheirRef) {
    const NotifierProvider<FilterController> filter{"filter"};
    const Provider<int> resetter{"resetter", [&](Ref& ref) {
        // The call goes through to the filter's state in this container, which the read below then
        // sees.
        ref.notifier(filter).setText("from a provider");
        return 0;
    }};
    ProviderContainer container;
    container.read(resetter);
    EXPECT_EQ(container.read(filter).text, "from a provider");
}

class AsyncNotifierTest : public ::testing::Test {
protected:
    ManualClock clock;
    // The controller needs a clock, so a factory creates it; `autoDispose` lets the last test end
    // it by dropping its listener.
    const NotifierProvider<SessionController> session{
        "session", [this] { return std::make_shared<SessionController>(clock); }, autoDispose};
    QStringList shown;
};

TEST_F(AsyncNotifierTest, BuildsAsynchronouslyThenMethodsDriveTheState) {
    ProviderContainer container;
    const auto subscription =
        container.listen(session, [this](const AsyncValue<QString>& next) { shown << describe(next); }, true);
    clock.advance(100ms);

    // "loading" is recorded during this call, before the clock moves, since the coroutine runs up
    // to its first await immediately.
    auto signIn = container.notifier(session).signIn("ann");
    clock.advance(50ms);
    // An empty user takes the error branch after the same 50 ms, which gives the final "loading"
    // and "error".
    auto failed = container.notifier(session).signIn(QString());
    clock.advance(50ms);
    EXPECT_EQ(shown, (QStringList{"loading", "restored", "loading", "ann", "loading", "error"}));
}

TEST_F(AsyncNotifierTest, AMethodResumingAfterDisposalChangesNothing) {
    ProviderContainer container;
    // Without the immediate report the first entry is "restored", not "loading".
    auto subscription = container.listen(session, [this](const AsyncValue<QString>& next) { shown << describe(next); });
    clock.advance(100ms);
    auto signIn = container.notifier(session).signIn("ann");

    // Happens while the sign-in is halfway through its 50 ms sleep, so "loading" is the last state
    // heard.
    subscription.reset();
    ASSERT_FALSE(container.contains(session));
    clock.advance(50ms);  // signIn resumes on a notifier kept alive by itself, but no longer mounted
    EXPECT_EQ(shown, (QStringList{"restored", "loading"}));
}
