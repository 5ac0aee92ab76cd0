/*
 * Runs SoftphoneRepository against the test backend through clients signed in as an agent or an
 * admin. The first test reads tokens and caller ids for both users. The second follows one call
 * log row from registration through a watched status to a forced hang-up, and the last hands
 * statuses to CallStatusWatch directly. Single requests are run to their end with await, while
 * statuses arrive through callbacks and so need pumpUntil to keep the event loop turning. A
 * ManualClock replaces real time, so timed work moves on when the test advances it.
 */
#include "../support/failure_of.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "base/manual_clock.h"
#include "core/errors/app_failure.h"
#include "features/softphone/data/call_status_watch.h"
#include "features/softphone/data/softphone_repository.h"

#include <QUuid>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendTest;

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST_F(BackendTest, SoftphoneTokenAndCallerIds) {
    auto agentClient = signedIn(QStringLiteral("agent"));
    // The repository gets a bare pointer, so the client is declared first and is destroyed after
    // it.
    SoftphoneRepository agent(agentClient.get());
    const WebrtcCredentials credentials = await(agent.mintToken());
    // Two dots separate three parts, the shape of a compact JWT; the parts themselves are not
    // decoded here.
    EXPECT_EQ(credentials.token.count(u'.'), 2);
    EXPECT_GT(credentials.expiresIn, 0);
    EXPECT_EQ(credentials.callerIdNumber, QStringLiteral("+12125550111"));
    EXPECT_TRUE(credentials.canReceiveInbound);
    const QString agentId = agentClient->auth().currentUserId().value_or(QString());
    const QList<CallerIdOption> options = await(agent.callerIdOptions(agentId));
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].number, QStringLiteral("+12125550111"));

    auto adminClient = signedIn(QStringLiteral("admin"));
    SoftphoneRepository admin(adminClient.get());
    // The repository is passed as an argument because a coroutine keeps its parameters in its own
    // frame, whereas a capture would depend on the closure still being alive on resumption.
    EXPECT_EQ(failureOf([](SoftphoneRepository& repository) -> QCoro::Task<> { co_await repository.mintToken(); }(admin)),
              QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to provision one "
                             "before you can place calls."));
    // The shared line and the other users' numbers are not the admin's own.
    EXPECT_TRUE(await(admin.callerIdOptions(adminClient->auth().currentUserId().value_or(QString()))).isEmpty());
}

TEST_F(BackendTest, SoftphoneCallLogLifecycle) {
    auto client = signedIn(QStringLiteral("agent"));
    ManualClock clock;
    SoftphoneRepository repository(client.get(), clock);
    const QString clientCallId = newId();
    const OutboundIntent intent =
        await(repository.registerOutboundIntent(clientCallId, std::nullopt, QStringLiteral("+12125550101")));
    // The log id is dereferenced further down, so the test has to stop here if there is none.
    ASSERT_TRUE(intent.callLogId);
    EXPECT_EQ(intent.contactName, QStringLiteral("Ada Answers"));
    EXPECT_FALSE(intent.fromNumber.isEmpty());
    // The same call registered again is the same row.
    EXPECT_EQ(await(repository.registerOutboundIntent(clientCallId, std::nullopt, QStringLiteral("+12125550101"))).callLogId,
              intent.callLogId);
    // A fresh id makes this a new registration, so the refusal comes from the number and not from
    // the row registered above.
    EXPECT_EQ(failureOf([](SoftphoneRepository& r) -> QCoro::Task<> {
                  co_await r.registerOutboundIntent(newId(), std::nullopt, QStringLiteral("+12125550106"));
              }(repository)),
              QStringLiteral("That number is on the Do Not Call list."));

    // The callback writes to this list by reference; declared before the subscription, it is
    // destroyed after it.
    QStringList statuses;
    supabase::Subscription watch =
        repository.watchCallStatus(*intent.callLogId, [&](const QString& status) { statuses << status; });
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses.first(), QStringLiteral("initiating"));
    await(repository.forceHangup(*intent.callLogId));
    clock.advance(std::chrono::seconds(1));  // the poll sees what the live query may miss
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses.last(), QStringLiteral("canceled"));
    // A closed row closes again without failing.
    await(repository.forceHangup(*intent.callLogId));
}

TEST_F(BackendTest, CallStatusWatchPassesEachNewStatusOnce) {
    auto client = signedIn(QStringLiteral("agent"));
    ManualClock clock;
    QStringList heard;
    CallStatusWatch watch(*client, clock, newId(), [&](const QString& status) { heard << status; });
    // Five offers give two reports: the first "ringing" passes, its repeat is dropped, the empty
    // string and the missing value are ignored, and "completed" passes because it differs from
    // "ringing".
    for (const std::optional<QString>& status : {std::optional<QString>(QStringLiteral("ringing")),
                                                 std::optional<QString>(QStringLiteral("ringing")),
                                                 std::optional<QString>(QString()), std::optional<QString>(),
                                                 std::optional<QString>(QStringLiteral("completed"))}) {
        watch.offer(status);
    }
    EXPECT_EQ(heard, (QStringList{QStringLiteral("ringing"), QStringLiteral("completed")}));
}

}  // namespace
