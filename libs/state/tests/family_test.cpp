/*
 * Checks families, which give one provider per argument value, kept apart by equality and hash.
 * The providers here cover a struct argument, members that watch their neighbours, a coroutine and
 * a notifier factory. The family objects hold just the recipe; built values live in the container
 * a test creates.
 */
#include "counter.h"
#include "qt_printers.h"

#include "state/circular_dependency_error.h"
#include "state/future_provider.h"
#include "state/notifier.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

using namespace zelmo::state;

namespace {

struct Page {
    QString query;
    int number = 0;
    bool operator==(const Page&) const = default;
};

// Uses the same fields as operator==, so equal pages hash alike and are found as the same key.
size_t qHash(const Page& page, size_t seed = 0) {
    return qHashMulti(seed, page.query, page.number);
}

// Each member watches the one before it.
const ProviderFamily<qint64, int> fibonacciProvider{"fibonacci", [](Ref& ref, int n) -> qint64 {
    // Shared members keep this linear: fibonacci(48) is built once though 50 and 49 both watch it.
    // The result for 50 exceeds 32 bits, hence qint64.
    return n < 2 ? n : ref.watch(fibonacciProvider(n - 1)) + ref.watch(fibonacciProvider(n - 2));
}};

const ProviderFamily<int, int> loopingProvider{"looping", [](Ref& ref, int n) {
    // The remainder closes the loop: 0 watches 1, 1 watches 2 and 2 watches 0.
    return ref.watch(loopingProvider((n + 1) % 3));
}};

class CustomerController : public Notifier<QString> {
public:
    explicit CustomerController(QString id) : m_id(std::move(id)) {}
    QString build(Ref&) override { return m_id; }
    void rename(const QString& name) { setState(m_id + ':' + name); }

private:
    QString m_id;
};

const NotifierProviderFamily<CustomerController, QString> customerProvider{
    "customer", [](const QString& id) { return std::make_shared<CustomerController>(id); }};

}  // namespace

TEST(Family, EqualArgumentsShareOneProviderAndDifferentOnesDoNot) {
    QStringList built;
    const ProviderFamily<QString, Page> pageProvider{"page", [&](Ref&, const Page& page) {
        built << page.query + QString::number(page.number);
        return page.query.toUpper();
    }};
    const FutureProviderFamily<int, QString> lengthProvider{"length", [](Ref&, QString text) -> QCoro::Task<int> {
        co_return static_cast<int>(text.size());
    }};
    ProviderContainer container;

    EXPECT_EQ(container.read(pageProvider({"ann", 1})), "ANN");
    EXPECT_EQ(container.read(pageProvider({"ann", 1})), "ANN");
    EXPECT_EQ(container.read(pageProvider({"ann", 2})), "ANN");
    EXPECT_EQ(container.read(pageProvider({"bob", 1})), "BOB");
    // Four reads, three builds: the second read of ann/1 finds the first one's provider, and ann/2
    // is a different one though its value is equal.
    EXPECT_EQ(built, (QStringList{"ann1", "ann2", "bob1"}));
    // The coroutine never suspends, so the first read already sees data and no loading state.
    EXPECT_EQ(container.read(lengthProvider("four")), AsyncValue<int>::data(4));
    EXPECT_TRUE(container.contains(lengthProvider(QStringLiteral("four"))));
    EXPECT_FALSE(container.contains(lengthProvider(QStringLiteral("five"))));
}

TEST(Family, MembersWatchEachOtherAndCyclesNameTheArguments) {
    ProviderContainer container;
    EXPECT_EQ(container.read(fibonacciProvider(50)), 12586269025);
    try {
        container.read(loopingProvider(0));
        FAIL() << "expected a CircularDependencyError";
    } catch (const CircularDependencyError& error) {
        EXPECT_STREQ(error.what(), "circular provider dependency: looping(0) -> looping(1) -> looping(2) -> looping(0)");
    }
}

TEST(Family, MembersAreInvalidatedAndDisposedOneByOne) {
    QStringList log;
    const ProviderFamily<int, int> member{"member", [&](Ref& ref, int n) {
        log << "+" + QString::number(n);
        // n is copied, as the callback runs after the builder has returned.
        ref.onDispose([&log, n] { log << "-" + QString::number(n); });
        return n;
    }, autoDispose};
    ProviderContainer container;
    auto one = container.listen(member(1), [](int) {});
    const auto two = container.listen(member(2), [](int) {});

    // Member 2 is rebuilt at once because it has a listener, giving -2 and +2; the reset then adds
    // -1 alone.
    container.invalidate(member(2));
    one.reset();
    EXPECT_EQ(log, (QStringList{"+1", "+2", "-2", "+2", "-1"}));
}

TEST(Family, NotifierFamiliesPassTheArgumentToTheFactory) {
    ProviderContainer container;
    container.notifier(customerProvider("c1")).rename("Ann");
    // The rename affects c1 alone; c2 is first built by its own read and shows its plain id.
    EXPECT_EQ(container.read(customerProvider("c1")), "c1:Ann");
    EXPECT_EQ(container.read(customerProvider("c2")), "c2");
}
