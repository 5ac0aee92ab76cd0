// Payroll from the first passcode to the payslip: a new super admin creates a passcode with the code
// mailed to them, unlocks payroll with it, fills a run of a pay period with an item for an agent and
// approves it; the agent's payslips page then shows it.
#include "workforce_app.h"

#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/payroll/presentation/my_payslips_screen.h"
#include "features/payroll/presentation/widgets/payslip_card.h"

#include "supabase_testing/backend_database.h"
#include "testing/await.h"

#include "routing/route.h"
#include "routing/router.h"

#include <QDateTime>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

class PayrollFlowTest : public zelmo::testing::WorkforceE2eTest {
protected:
    void TearDown() override {
        // Approved runs are closed to changes: the test's own goes around the triggers (which also skips
        // the cascades, so its items go first).
        if (!m_period.isEmpty()) {
            BackendDatabase::query(QStringLiteral("do $$ begin perform set_config('session_replication_role', 'replica', true); "
                                                  "delete from public.payroll_items where run_id in (select id from public.payroll_runs where pay_period_id = '%1'); "
                                                  "delete from public.payroll_runs where pay_period_id = '%1'; "
                                                  "delete from public.pay_periods where id = '%1'; end $$")
                                       .arg(m_period.value(0))
                                       .toUtf8()
                                       .constData());
        }
        WorkforceE2eTest::TearDown();
    }

    // A pay period of its own far ahead (id, end), so no other run's payslips share its end.
    QStringList m_period = BackendDatabase::query("with day as (select date '2060-01-01' + (random() * 20000)::int as start) "
                                                  "insert into public.pay_periods (period_start, period_end, payout_date) "
                                                  "select start, start + 14, start + 19 from day returning id, period_end")
                               .value(0);
};

TEST_F(PayrollFlowTest, ANewPasscodeUnlocksARunWhoseApprovedItemReachesTheAgentsPayslips) {
    const QString tag = uniqueTag();
    const auto admin = freshApp(QStringLiteral("super_admin"), QStringLiteral("Pia Payroll ") + tag);
    const auto agent = freshApp(QStringLiteral("agent"), QStringLiteral("Abe Agent ") + tag);
    ASSERT_FALSE(admin->userId.isEmpty());
    ASSERT_FALSE(agent->userId.isEmpty());

    // The passcode: a code mailed to the recovery address confirms it, then the passcode is set.
    EXPECT_FALSE(settled(*admin->container, payrollPasscodeExistsProvider));
    const std::shared_ptr<PayrollSecurityRepository> security = admin->container->read(payrollSecurityRepositoryProvider);
    await(security->sendRecoveryEmailCode(admin->email));
    const QString code = BackendDatabase::latestResetCode(admin->email);
    ASSERT_EQ(code.size(), 6) << "no code reached " << admin->email.toStdString();
    await(security->confirmRecoveryEmailCode(code));
    const QString passcode = QStringLiteral("Ledger4821");
    await(security->setPasscode(passcode));
    admin->container->invalidate(payrollPasscodeExistsProvider);
    EXPECT_TRUE(settled(*admin->container, payrollPasscodeExistsProvider));

    // A wrong passcode leaves payroll locked; the right one opens it.
    PayrollUnlockController& unlock = admin->container->notifier(payrollUnlockProvider);
    EXPECT_ANY_THROW(await(unlock.unlock(QStringLiteral("Wrong99999"))));
    EXPECT_FALSE(admin->container->read(payrollUnlockProvider).isUnlocked(QDateTime::currentDateTime()));
    await(unlock.unlock(passcode));
    ASSERT_TRUE(admin->container->read(payrollUnlockProvider).isUnlocked(QDateTime::currentDateTime()));

    // The run: the agent is among the people who can be paid, gets an item, and the run is approved.
    const std::vector<PayableUser> payable = settled(*admin->container, payableUsersProvider);
    EXPECT_TRUE(std::any_of(payable.begin(), payable.end(), [&](const PayableUser& user) { return user.id == agent->userId; }));
    const std::shared_ptr<PayrollRepository> payroll = admin->container->read(payrollRepositoryProvider);
    const QString runId = await(payroll->createRun(m_period.value(0)));
    PayrollItemAmounts amounts = PayrollItemAmounts::zero();
    amounts.basicPay = *PayrollAmount::parse(u"18250.00");
    amounts.overtimePay = *PayrollAmount::parse(u"1200.50");
    amounts.withholdingTax = *PayrollAmount::parse(u"950.25");
    await(payroll->saveItem(std::nullopt, runId, agent->userId, amounts));

    // Until the run is approved the agent sees nothing of it.
    const QDateTime end = QDate::fromString(m_period.value(1), Qt::ISODate).startOfDay();
    const auto ofThisRun = [&](std::vector<PayrollItem> items) {
        std::erase_if(items, [&](const PayrollItem& item) { return item.periodEnd != end; });
        return items;
    };
    EXPECT_TRUE(ofThisRun(settled(*agent->container, myPayslipsProvider)).empty());

    await(payroll->setStatus(runId, QStringLiteral("approved")));
    admin->container->invalidate(payrollRunsProvider);
    const std::vector<PayrollRun> runs = settled(*admin->container, payrollRunsProvider);
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const PayrollRun& r) { return r.id == runId; });
    ASSERT_NE(run, runs.end());
    EXPECT_EQ(run->status, "approved");
    EXPECT_EQ(run->employeeCount, 1);

    // The agent's payslips page, opened now, shows the one payslip with the stored net pay.
    routing::Router router(std::vector<routing::RouteNode>{routing::Route{QStringLiteral("/my-payslips"),
                                                                          [](const routing::RouteState&) -> QWidget* { return new QWidget; }}},
                           routing::RouterOptions{.initialLocation = QStringLiteral("/my-payslips")});
    agent->container->invalidate(myPayslipsProvider);
    MyPayslipsScreen screen(*agent->container, router);
    screen.resize(1100, 800);
    screen.QWidget::show();
    ASSERT_TRUE(pumpUntil([&] { return !screen.findChildren<PayslipCard*>().isEmpty(); }, 15000));
    EXPECT_EQ(screen.findChildren<PayslipCard*>().size(), 1);
    const std::vector<PayrollItem> payslips = ofThisRun(settled(*agent->container, myPayslipsProvider));
    ASSERT_EQ(payslips.size(), 1u);
    EXPECT_EQ(payslips[0].status, "approved");
    EXPECT_EQ(payslips[0].grossPay, *PayrollAmount::parse(u"19450.50"));
    EXPECT_EQ(payslips[0].netPay, *PayrollAmount::parse(u"18500.25"));
}

}  // namespace
