/*
 * Runs the payroll repositories against a live backend and checks what it stores, refuses and
 * reveals. Sessions come from the shared backend fixture, and the payroll tests that write runs
 * first unlock payroll by verifying the passcode read from the seeded accounts file. Writes and
 * reads then go through the repositories, while direct SQL sets up periods, looks up ids and
 * cleans up. The repository tests share a fixture that owns one pay period, and runs are created
 * in that period so that its teardown can find and remove them.
 */
#include "core/errors/app_failure.h"
#include "features/payroll/data/payroll_repository.h"
#include "features/payroll/data/payroll_security_repository.h"
#include "features/payroll/domain/payroll_amount.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include <QFile>

#include <algorithm>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// The super admin's passcode that backend/run generated.
QString seededPasscode() {
    // The environment variable holds the path of a JSON list of accounts. An unreadable file, a
    // missing super_admin entry or an entry without a payroll_passcode gives an empty string,
    // which the passcode test asserts against before it verifies.
    QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    for (const Json& account : Json::parse(text.begin(), text.end(), nullptr, false)) {
        if (account.value("role", std::string()) == "super_admin") {
            return QString::fromStdString(account.value("payroll_passcode", std::string()));
        }
    }
    return {};
}

class PayrollSecurityBackendTest : public zelmo::testing::BackendTest {};

// Covers both answers of hasPasscode, then a wrong and a right passcode through the same
// repository, so the earlier refusal must not stop the later grant.
TEST_F(PayrollSecurityBackendTest, OnlyTheBackendKnowsWhoHasAPasscodeAndWhetherItIsRight) {
    const auto admin = signedIn(QStringLiteral("super_admin"));
    const auto agent = signedIn(QStringLiteral("agent"));
    EXPECT_TRUE(await(PayrollSecurityRepository(*admin).hasPasscode()));
    EXPECT_FALSE(await(PayrollSecurityRepository(*agent).hasPasscode()));

    const PayrollSecurityRepository repository(*admin);
    // A try block rather than EXPECT_THROW, because the message shown to the user is checked too.
    // ADD_FAILURE is reached only when verify returns normally.
    try {
        await(repository.verify(QStringLiteral("not-the-passcode")));
        ADD_FAILURE() << "a wrong passcode unlocked payroll";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), "That passcode is not correct.");
    }
    const QString passcode = seededPasscode();
    ASSERT_FALSE(passcode.isEmpty()) << "backend/run did not store the super admin's payroll passcode";
    // Taken before the request, so a fresh grant must expire later than this. The upper limit
    // counts from the same moment, so the time the request takes is part of the 16 minutes (960
    // seconds).
    const QDateTime before = QDateTime::currentDateTime();
    const PayrollVerification granted = await(repository.verify(passcode));
    EXPECT_FALSE(granted.token.isEmpty());
    EXPECT_GT(granted.expiresAt, before);
    EXPECT_LE(granted.expiresAt, before.addSecs(16 * 60));
}

// googletest builds a new fixture object for each test, so each one inserts its own pay period.
// The insert is a member initializer and runs during construction, before SetUp, so it cannot rely
// on anything SetUp prepares. TearDown finds the rows again by m_period's first value, the id; the
// second value is the period end as ISO text.
class PayrollRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // The true passed to set_config limits the replica role to the transaction of this one do
    // block, so later queries get their triggers back. With no cascade to help, the order is by
    // hand: items while their runs can still be selected, then the runs, then the period. The
    // single arg call fills each %1 with the same id. It runs after a failed assertion as well.
    void TearDown() override {
        // The run may end locked, which nothing may change: its removal goes around the triggers, and
        // so around the cascade to its items too.
        BackendDatabase::query(QStringLiteral("do $$ begin perform set_config('session_replication_role', 'replica', true); "
                                              "delete from public.payroll_items where run_id in "
                                              "(select id from public.payroll_runs where pay_period_id = '%1'); "
                                              "delete from public.payroll_runs where pay_period_id = '%1'; "
                                              "delete from public.pay_periods where id = '%1'; end $$")
                                   .arg(m_period.value(0))
                                   .toUtf8()
                                   .constData());
    }

    QString userId(const QString& role) const {
        return BackendDatabase::query("select id from auth.users where email = $1", {account(role).email}).value(0).value(0);
    }
    // Fills basic pay and withholding tax and leaves the other amounts at zero, so net pay is
    // basic minus tax. Both texts must be ones that PayrollAmount::parse accepts, because the
    // results are dereferenced unchecked.
    static PayrollItemAmounts amounts(const char* basic, const char* tax = "0") {
        PayrollItemAmounts entered = PayrollItemAmounts::zero();
        entered.basicPay = *PayrollAmount::parse(QString::fromLatin1(basic));
        entered.withholdingTax = *PayrollAmount::parse(QString::fromLatin1(tax));
        return entered;
    }
    // This test's payslips among everything the agent may see.
    std::vector<PayrollItem> mine(const PayrollRepository& repository) const {
        std::vector<PayrollItem> items = await(repository.myItems());
        // Payslips carry their period end as the start of that day in local time, so the stored
        // ISO date is brought to the same form before comparing. An item without a period end
        // compares unequal and is dropped as well.
        const QDateTime end = QDate::fromString(m_period.value(1), Qt::ISODate).startOfDay();
        std::erase_if(items, [&](const PayrollItem& item) { return item.periodEnd != end; });
        return items;
    }

    // A period of its own far ahead (id, end), so that no other run's payslips share its end.
    QStringList m_period = BackendDatabase::query("with day as (select date '2040-01-01' + (random() * 20000)::int as start) "
                                                  "insert into public.pay_periods (period_start, period_end, payout_date) "
                                                  "select start, start + 14, start + 19 from day returning id, period_end")
                               .value(0);
};

// A run from creation to release: one item per employee, the run counts them, and the agent sees
// the payslip only once the run is approved.
TEST_F(PayrollRepositoryBackendTest, ARunIsFilledApprovedAndReachesItsEmployee) {
    const auto admin = signedIn(QStringLiteral("super_admin"));
    const auto agent = signedIn(QStringLiteral("agent"));
    const PayrollRepository repository(*admin, Clock::system());
    const PayrollRepository agentRepository(*agent, Clock::system());
    // The payroll pages open behind the passcode, and so does their data.
    await(PayrollSecurityRepository(*admin).verify(seededPasscode()));

    // The run belongs to the fixture's period; TearDown finds runs by that period id, so a run
    // made elsewhere would be left behind.
    const QString runId = await(repository.createRun(m_period.value(0)));
    const QString agentId = userId(QStringLiteral("agent"));
    // A null item id adds a line; passing the id of an existing line changes it.
    await(repository.saveItem(std::nullopt, runId, agentId, amounts("1000.10")));
    // A second add for the same employee is refused and leaves their line as it was; their line is
    // changed by its id.
    try {
        await(repository.saveItem(std::nullopt, runId, agentId, amounts("2000")));
        ADD_FAILURE() << "a second line was added for the agent";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), "This employee is already in this payroll run. Open their line to change it.");
    }
    // Reads the run again on each call, so the checks see what the backend holds now and not an
    // earlier copy. The result is empty when the agent has no line, hence the assertion before the
    // first dereference.
    const auto agentLine = [&] {
        const std::vector<PayrollItem> lines = await(repository.items(runId));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const PayrollItem& item) { return item.userId == agentId; });
        return line == lines.end() ? std::optional<PayrollItem>() : std::optional(*line);
    };
    ASSERT_TRUE(agentLine());
    EXPECT_EQ(agentLine()->basicPay, *PayrollAmount::parse(u"1000.10"));
    await(repository.saveItem(agentLine()->id, runId, agentId, amounts("2000")));
    // The tax has half a centavo: 700.005 rounds to 700.01, so this line's net is 500.00 - 700.01
    // = -200.01.
    await(repository.saveItem(std::nullopt, runId, userId(QStringLiteral("admin")), amounts("500", "700.005")));
    const std::vector<PayrollItem> items = await(repository.items(runId));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_LE(QString::compare(items[0].fullName, items[1].fullName), 0);
    const std::vector<PayrollRun> runs = await(repository.runs());
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const PayrollRun& r) { return r.id == runId; });
    ASSERT_NE(run, runs.end());
    EXPECT_EQ(run->employeeCount, 2);
    // The negative line lowers the total and is not cut off at zero: 2000.00 - 200.01 = 1799.99.
    // Had the tax rounded down to 700.00, the total would be 1800.00.
    EXPECT_EQ(run->totalNet, *PayrollAmount::parse(u"1799.99"));
    EXPECT_EQ(run->status, "draft");

    EXPECT_TRUE(mine(agentRepository).empty());
    await(repository.setStatus(runId, QStringLiteral("approved")));
    const std::vector<PayrollItem> released = mine(agentRepository);
    // The run has two lines, but the agent's session gets just its own. Its net equals the basic
    // pay of 2000 because no tax was entered.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].status, "approved");
    EXPECT_EQ(released[0].netPay, *PayrollAmount::parse(u"2000"));

    // A move the run may not make is refused by the backend.
    EXPECT_THROW(await(repository.setStatus(runId, QStringLiteral("locked"))), AppFailure);

    // The released line holds until the run is reopened, which withdraws the payslip.
    try {
        await(repository.saveItem(agentLine()->id, runId, agentId, amounts("2500")));
        ADD_FAILURE() << "an approved run's line changed";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), "That payroll run is approved and its payslips are out. Reopen it to change its lines.");
    }
    // Going back from approved to draft is a move the backend allows, and it makes the same edit
    // that was just refused succeed.
    await(repository.setStatus(runId, QStringLiteral("draft")));
    EXPECT_TRUE(mine(agentRepository).empty());
    await(repository.saveItem(agentLine()->id, runId, agentId, amounts("2500")));
    EXPECT_EQ(agentLine()->basicPay, *PayrollAmount::parse(u"2500"));
}

// What a new run and its approval read: every pay period (not only the latest two dozen), and anyone
// who has a line in another run of the same period (a reversed run pays nobody and does not count).
TEST_F(PayrollRepositoryBackendTest, EveryPeriodIsOfferedAndEmployeesInAnotherRunOfThePeriodAreNamed) {
    const auto admin = signedIn(QStringLiteral("super_admin"));
    const PayrollRepository repository(*admin, Clock::system());
    await(PayrollSecurityRepository(*admin).verify(seededPasscode()));
    const QString period = m_period.value(0);
    // Three runs in one period: the first gets the agent and the admin, the second the agent, and
    // the third, soon reversed, the admin.
    const QString first = await(repository.createRun(period));
    const QString second = await(repository.createRun(period));
    const QString reversed = await(repository.createRun(period));
    const QString agentId = userId(QStringLiteral("agent"));
    const QString adminId = userId(QStringLiteral("admin"));
    await(repository.saveItem(std::nullopt, first, agentId, amounts("1000")));
    await(repository.saveItem(std::nullopt, first, adminId, amounts("1000")));
    await(repository.saveItem(std::nullopt, second, agentId, amounts("1000")));
    await(repository.saveItem(std::nullopt, reversed, adminId, amounts("1000")));
    // The status is written straight to the table, without setStatus, once the admin's line is
    // already in the run.
    BackendDatabase::query(QStringLiteral("update public.payroll_runs set status = 'reversed' where id = '%1'").arg(reversed).toUtf8().constData());
    const QString agentName =
        BackendDatabase::query("select full_name from public.profiles where id = $1", {agentId}).value(0).value(0);

    // From the first run, the agent is also in the second, while the admin's other line sits in
    // the reversed run and is ignored. From the second run, the admin is in the first but not in
    // the second, so again the agent alone is named.
    EXPECT_EQ(await(repository.employeesInOtherRuns(first, period)), QStringList{agentName});
    EXPECT_EQ(await(repository.employeesInOtherRuns(second, period)), QStringList{agentName});
    // Runs of other periods do not count.
    const QString elsewhere = BackendDatabase::query("insert into public.pay_periods (period_start, period_end, payout_date) "
                                                     "values ('2039-01-01', '2039-01-15', '2039-01-20') returning id")
                                  .value(0)
                                  .value(0);
    EXPECT_EQ(await(repository.employeesInOtherRuns(first, elsewhere)), QStringList());
    // TearDown removes the fixture's period and no other, so periods added inside the test are
    // deleted by the test itself.
    BackendDatabase::query(QStringLiteral("delete from public.pay_periods where id = '%1'").arg(elsewhere).toUtf8().constData());

    // generate_series includes its end, so steps 0 to 29 of 15 days give 30 periods. Each ends 14
    // days after its start, the day before the next begins. Thirty is more than two dozen, so a
    // list cut at 24 would miss at least six of them.
    const QStringList added = [] {
        QStringList ids;
        for (const QStringList& row : BackendDatabase::query("insert into public.pay_periods (period_start, period_end, payout_date) "
                                                             "select d::date, d::date + 14, d::date + 19 from generate_series(date '2070-01-01', "
                                                             "date '2070-01-01' + 29 * 15, interval '15 days') d returning id")) {
            ids << row.value(0);
        }
        return ids;
    }();
    ASSERT_EQ(added.size(), 30);
    const std::vector<PayPeriodOption> periods = await(repository.payPeriods());
    const auto offered = [&](const QString& id) {
        return std::any_of(periods.begin(), periods.end(), [&](const PayPeriodOption& p) { return p.id == id; });
    };
    EXPECT_TRUE(std::all_of(added.begin(), added.end(), offered));
    EXPECT_TRUE(offered(m_period.value(0)));
    // Newest start first. The comparison is strict, so periods that start on the same day may come
    // in either order.
    EXPECT_TRUE(std::is_sorted(periods.begin(), periods.end(),
                               [](const PayPeriodOption& a, const PayPeriodOption& b) { return a.periodStart > b.periodStart; }));
    // Joining with quote, comma, quote supplies the inner quotes of the SQL list; the outer pair
    // is in the pattern.
    BackendDatabase::query(QStringLiteral("delete from public.pay_periods where id in ('%1')").arg(added.join(QStringLiteral("', '"))).toUtf8().constData());
}

// The employee picker offers the company's active staff by name A to Z, never its members (customers).
TEST_F(PayrollRepositoryBackendTest, EmployeesToPickAreTheActiveStaffByName) {
    const auto admin = signedIn(QStringLiteral("super_admin"));
    const std::vector<PayableUser> users = await(PayrollRepository(*admin, Clock::system()).payableUsers());
    const auto listed = [&](const QString& id) {
        return std::any_of(users.begin(), users.end(), [&](const PayableUser& user) { return user.id == id; });
    };
    EXPECT_TRUE(listed(userId(QStringLiteral("agent"))));
    EXPECT_TRUE(listed(userId(QStringLiteral("admin"))));
    EXPECT_FALSE(listed(userId(QStringLiteral("member"))));
    EXPECT_TRUE(std::none_of(users.begin(), users.end(), [](const PayableUser& user) { return user.role == QLatin1String("member"); }));
    QStringList names;
    for (const PayableUser& user : users) {
        if (!user.name.isEmpty()) {  // a profile without a name comes last
            names << user.name;
        }
    }
    // QString::compare is case sensitive by default and goes by character code, so "Zed" must come
    // before "adam" here. Equal names next to each other pass.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; }))
        << names.join(u'|').toStdString();
}

}  // namespace
