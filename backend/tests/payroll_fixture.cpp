/*
 * Creates pay periods, runs and items for the payroll tests and removes them again. SetUp signs in
 * through the base class and then unlocks payroll for the super admin, which the tests' REST calls
 * rely on. Each run gets a period of its own, and the period ids collected in m_periods are what
 * TearDown works from.
 */
#include "payroll_fixture.h"

#include <QFile>

namespace zelmo::backend_tests {

std::string PayrollTest::superAdminPasscode() {
    QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    std::string passcode;
    // With several super admins in the file the last one's passcode is returned, and with none an
    // empty string.
    for (const Json& account : Json::parse(text.begin(), text.end(), nullptr, false)) {
        if (account.value("role", std::string()) == "super_admin") {
            passcode = account.value("payroll_passcode", std::string());
        }
    }
    return passcode;
}

void PayrollTest::SetUp() {
    ContactsLeadsTest::SetUp();
    if (!BackendClient::configured()) {
        return;
    }
    const std::string passcode = superAdminPasscode();
    const Reply unlocked = client.send("POST", QStringLiteral("/functions/v1/payroll-passcode-verify"),
                                       QByteArray::fromStdString(Json{{"passcode", passcode}}.dump()), {},
                                       token(QStringLiteral("super-admin")));
    // A fatal failure in SetUp keeps the test body from running, so a failed unlock is reported
    // here and not as a string of refusals later.
    ASSERT_EQ(unlocked.status, 200) << unlocked.body.constData();
}

void PayrollTest::TearDown() {
    if (BackendClient::configured() && !m_periods.isEmpty()) {
        // Locked runs refuse every change, so their removal goes around the triggers.
        client.sql(QStringLiteral("set session_replication_role = replica; "
                                  "delete from payroll_items where run_id in (select id from payroll_runs where pay_period_id in ('%1')); "
                                  "delete from payroll_runs where pay_period_id in ('%1'); delete from pay_periods where id in ('%1')")
                       .arg(m_periods.join(QStringLiteral("', '"))));
    }
    ContactsLeadsTest::TearDown();
}

QString PayrollTest::period() {
    const QString id = value(QStringLiteral("insert into pay_periods (period_start, period_end, payout_date) "
                                            "values ('2031-01-01', '2031-01-15', '2031-01-20') returning id"));
    // A period missing from this list would outlive the test, along with its runs.
    m_periods << id;
    return id;
}

QString PayrollTest::run(const QString& status, const QStringList& paid) {
    const QString id = value(QStringLiteral("insert into payroll_runs (pay_period_id) values ('%1') returning id").arg(period()));
    for (const QString& who : paid) {
        client.sql(QStringLiteral("insert into payroll_items (run_id, user_id, basic_pay, sss_ee) values ('%1', '%2', 1000, 100)")
                       .arg(id, userId(who)));
    }
    // The status changes last, because a locked run would refuse the items.
    if (status != QLatin1String("draft")) {
        client.sql(QStringLiteral("update payroll_runs set status = '%1' where id = '%2'").arg(status, id));
    }
    return id;
}

Reply PayrollTest::saveItem(const QString& runId, const QString& employee, const Json& amounts, const QString& who) {
    Json row = {{"run_id", runId.toStdString()}, {"user_id", userId(employee).toStdString()}};
    // Adds the amounts as further columns of the row.
    row.update(amounts);
    return client.send("POST", QStringLiteral("/rest/v1/payroll_items?on_conflict=run_id,user_id"), QByteArray::fromStdString(row.dump()),
                       {{"Prefer", "resolution=merge-duplicates,return=representation"}}, token(who));
}

QString PayrollTest::totals(const QString& runId) const {
    // concat_ws leaves out nulls, so a null total would shorten the text.
    return value(QStringLiteral("select concat_ws(' ', employee_count, total_gross, total_deductions, total_net) from payroll_runs "
                                "where id = '%1'")
                     .arg(runId));
}

}  // namespace zelmo::backend_tests
