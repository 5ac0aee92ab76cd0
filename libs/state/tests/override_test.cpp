/*
 * Shows how a container can be given replacements for providers, so that tests run without the
 * real builders. The providers below are constants shared by the tests; a replacement belongs to
 * the container it was passed to and is seen by whatever that container builds on top. Fixed
 * values, replacement builders and a factory for a fake notifier are tried in turn. The real
 * builders throw where running them would be a mistake, so a missed replacement shows up as a
 * failure.
 */
#include "qt_printers.h"

#include "state/future_provider.h"
#include "state/notifier.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/provider_container.h"
#include "state/stream_provider.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

using namespace zelmo::state;

namespace {

// Real builders that must not run in tests that override them.
const Provider<QString> baseUrlProvider{"baseUrl", [](Ref&) -> QString { throw std::logic_error("no configuration"); }};
// Not replaced itself; it shows whether a dependent picks up the replaced base.
const Provider<QString> endpointProvider{"endpoint", [](Ref& ref) { return ref.watch(baseUrlProvider) + "/rest"; }};
// There is no `co_await` or `co_return`, so this is an ordinary function that throws when called,
// before a task exists.
const FutureProvider<int> unreadProvider{"unread", [](Ref&) -> QCoro::Task<int> { throw std::logic_error("offline"); }};
const StreamProvider<int> presenceProvider{"presence", [](Ref&, StreamSink<int>) { throw std::logic_error("offline"); }};
// Each id names a provider of its own, so one can be replaced without touching the others.
const ProviderFamily<QString, int> agentNameProvider{"agentName", [](Ref&, int id) { return QString::number(id); }};

class AuthController : public Notifier<QString> {
public:
    QString build(Ref&) override { return QStringLiteral("signed out"); }
    // Virtual, so a call through the base type reaches the fake.
    virtual void signIn(const QString& user) { setState(user); }
};

// Marks the state with a prefix and keeps the attempts, so a test can tell that the fake handled
// the call and with what.
class FakeAuthController : public AuthController {
public:
    void signIn(const QString& user) override {
        attempts << user;
        setState(QStringLiteral("fake ") + user);
    }
    QStringList attempts;
};

const NotifierProvider<AuthController> authProvider{"auth"};

}  // namespace

TEST(Overrides, ValuesReplaceEachKindAndDependentsSeeThem) {
    // Future and stream providers take a bare value here and show it as finished data, with no
    // loading state first.
    ProviderContainer container({overrideWithValue(baseUrlProvider, QStringLiteral("http://localhost:9")),
                                 overrideWithValue(unreadProvider, 3),
                                 overrideWithValue(presenceProvider, 1),
                                 overrideWithValue(agentNameProvider(7), QStringLiteral("Ann"))});
    EXPECT_EQ(container.read(endpointProvider), "http://localhost:9/rest");
    EXPECT_EQ(container.read(unreadProvider), AsyncValue<int>::data(3));
    EXPECT_EQ(container.read(presenceProvider), AsyncValue<int>::data(1));
    EXPECT_EQ(container.read(agentNameProvider(7)), "Ann");
    // Id 8 has no replacement and still runs the family's own builder.
    EXPECT_EQ(container.read(agentNameProvider(8)), "8");
}

TEST(Overrides, BuildersReplaceBuildersAndContainersStayIndependent) {
    int calls = 0;
    // The replacement can watch other providers, and these are resolved with the same container's
    // replacements: "x" plus "/rest" has 6 characters.
    ProviderContainer overridden({overrideWith(unreadProvider, [&](Ref& ref) -> QCoro::Task<int> {
        ++calls;
        co_return static_cast<int>(ref.watch(endpointProvider).size());
    }), overrideWithValue(baseUrlProvider, QStringLiteral("x"))});
    ProviderContainer plain;

    EXPECT_EQ(overridden.read(unreadProvider), AsyncValue<int>::data(6));
    EXPECT_EQ(calls, 1);
    // The plain container runs the throwing builder; the exception becomes an error state and does
    // not escape from the read.
    EXPECT_TRUE(plain.read(unreadProvider).hasError());
}

TEST(Overrides, NotifiersAreReplacedByAFactoryOfAFake) {
    ProviderContainer container({overrideWith(authProvider, [] { return std::make_shared<FakeAuthController>(); })});
    container.notifier(authProvider).signIn("ann");

    EXPECT_EQ(container.read(authProvider), "fake ann");
    // The container hands out the base type, so the cast both proves which class was created and
    // gives access to the recorded attempts.
    auto* fake = dynamic_cast<FakeAuthController*>(&container.notifier(authProvider));
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->attempts, QStringList{"ann"});
}
