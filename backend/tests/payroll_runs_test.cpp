// Payroll runs and items against the running backend: the database keeps every item's sums and every
// run's count and totals, moves statuses only forward, freezes locked runs and releases payslips to
// their own employees only once a run is approved.
#include "payroll_fixture.h"

#include <libpq-fe.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

namespace zelmo::backend_tests {
namespace {

// Compared in full with the "message" of each refusal of a locked or reversed run, so a new
// wording in the backend has to be copied here.
const char* const kLocked = "That payroll run is locked and can no longer change.";

// The ten amounts, as the app sends them with every save.
Json amounts(double basic, double sss = 0) {
    // The zeros count on a second save. After a first save with overtime, a bonus and tax,
    // amounts(100) must leave a gross of 100.00 and deductions of 0.00, which holds because each
    // of those columns is sent as 0 instead of being left out.
    Json row = Json::object();
    for (const char* column : {"basic_pay", "night_differential", "overtime_pay", "holiday_pay", "bonus", "sss_ee", "philhealth_ee",
                               "pagibig_ee", "withholding_tax", "loan_deductions"}) {
        row[column] = 0;
    }
    row["basic_pay"] = basic;
    row["sss_ee"] = sss;
    return row;
}

TEST_F(PayrollTest, ItemsKeepTheirSumsAndRunsKeepTheirTotalsWhateverTheWriterSends) {
    const QString runId = run();
    // gross_pay and net_pay are sent wrong on purpose and must be ignored. The database works them
    // out: 20000.50 + 1000 + 1.01 = 21001.51 earned, 500 + 1200.25 = 1700.25 deducted, and
    // 21001.51 - 1700.25 = 19301.26 net.
    const Reply first = saveItem(runId, "agent",
                                 Json{{"basic_pay", 20000.50}, {"overtime_pay", 1000}, {"bonus", 1.005}, {"sss_ee", 500},
                                      {"withholding_tax", 1200.25}, {"gross_pay", 1}, {"net_pay", 999}});
    ASSERT_EQ(first.status, 201) << first.body.constData();
    const Json row = first.json().at(0);
    // The nearest double to 1.005 lies slightly below it, but the JSON carries the short text
    // 1.005, so the database rounds the exact decimal up.
    EXPECT_EQ(row["bonus"], 1.01);  // numeric(14,2) rounds half away from zero
    EXPECT_EQ(row["gross_pay"], 21001.51);
    EXPECT_EQ(row["total_deductions"], 1700.25);
    EXPECT_EQ(row["net_pay"], 19301.26);

    // A second save for the same employee replaces the row; the count stays one.
    ASSERT_EQ(saveItem(runId, "agent", amounts(100)).status, 200);
    EXPECT_EQ(count(QStringLiteral("select 1 from payroll_items where run_id = '%1'").arg(runId)), 1);
    // totals lists the employee count, gross, deductions and net. The bonus, overtime and tax of
    // the first save must be gone from them.
    EXPECT_EQ(totals(runId), "1 100.00 0.00 100.00");

    // Deductions above the earnings give a negative net, and a negative amount is refused.
    ASSERT_EQ(saveItem(runId, "agent2", amounts(0, 300)).status, 201);
    // agent2 nets 0 - 300 = -300, and with the 100 of agent the run comes to -200.00.
    EXPECT_EQ(totals(runId), "2 100.00 300.00 -200.00");
    // The refused line must leave no trace either: the next look at the totals still expects two
    // employees.
    EXPECT_EQ(saveItem(runId, "agent3", amounts(-25)).status, 400);

    // A client's own recount from a stale read does not overwrite the database's.
    const Reply stale = rest("PATCH", QStringLiteral("payroll_runs?id=eq.%1").arg(runId),
                             Json{{"employee_count", 7}, {"total_gross", 5}, {"total_deductions", 0}, {"total_net", 5}}, "super-admin");
    // The request itself succeeds and matches its one run, so a client that sends its own totals
    // gets no error; only its numbers are dropped.
    EXPECT_EQ(outcome(stale), 1) << stale.body.constData();
    EXPECT_EQ(totals(runId), "2 100.00 300.00 -200.00");

    for (const char* who : {"agent", "agent2"}) {
        EXPECT_EQ(outcome(rest("DELETE", QStringLiteral("payroll_items?run_id=eq.%1&user_id=eq.%2").arg(runId, userId(who)), nullptr,
                               "super-admin")),
                  1);
    }
    // In SQL a sum over no rows is null, so this also checks that an emptied run goes back to real
    // zeros.
    EXPECT_EQ(totals(runId), "0 0.00 0.00 0.00");
}

// Two super admins saving items of one run at the same moment: the second waits for the first, and the
// run ends with both items counted.
TEST_F(PayrollTest, TwoWritersOfOneRunLeaveItsTotalsRight) {
    const QString runId = run();
    // The super admin's session that SetUp unlocked.
    const std::string session = value(QStringLiteral("select session_id from internal.payroll_unlocks where user_id = '%1' "
                                                     "order by expires_at desc limit 1")
                                          .arg(userId("super-admin")))
                                    .toStdString();
    // Starts one writer on a connection of its own and leaves its transaction open. The claims and
    // the role are both set for this transaction only, so the insert runs as the super admin would
    // through the API, with row security in force. The dollar quotes let the JSON claims stand in
    // the SQL unescaped. PQsendQuery returns without waiting for the server, so the caller must
    // collect the results with finish before it sends anything else on the connection.
    const auto open = [&](const QString& employee, int basic) {
        PGconn* conn = PQconnectdb(client.db.toUtf8().constData());
        const QString claims = QString::fromStdString(
            Json{{"sub", userId("super-admin").toStdString()}, {"role", "authenticated"}, {"session_id", session}}.dump());
        const QString sql = QStringLiteral("begin; select set_config('request.jwt.claims', $c$%1$c$, true); set local role authenticated; "
                                           "insert into payroll_items (run_id, user_id, basic_pay) values ('%2', '%3', %4);")
                                .arg(claims, runId, userId(employee))
                                .arg(basic);
        PQsendQuery(conn, sql.toUtf8().constData());
        return conn;
    };
    // Waits for the command sent last and tells whether all its statements succeeded. The string
    // sent by open holds several statements and gives a result for each, and libpq accepts no new
    // command until PQgetResult has returned null, so the loop goes on to the end even after an
    // error.
    const auto finish = [](PGconn* conn) {
        bool ok = true;
        while (PGresult* result = PQgetResult(conn)) {
            ok = ok && PQresultStatus(result) != PGRES_FATAL_ERROR;
            PQclear(result);
        }
        return ok;
    };
    PGconn* first = open("agent", 1000);
    // The first insert is done but not committed, so from here on its transaction holds the run.
    ASSERT_TRUE(finish(first)) << PQerrorMessage(first);
    PGconn* second = open("agent2", 2000);
    // The second writer is held on the run until the first commits.
    QElapsedTimer held;
    held.start();
    // Watches for 300 ms that the second insert stays unanswered. PQconsumeInput has to come
    // before PQisBusy, which judges only by input already read and would otherwise report busy
    // even after an answer had arrived.
    while (held.elapsed() < 300) {
        PQconsumeInput(second);
        ASSERT_TRUE(PQisBusy(second)) << "the second writer did not wait for the first";
        QThread::msleep(20);
    }
    // The commit lets the second insert go on. It must now count the first writer's item as well;
    // a sum taken without the wait would miss it, and the run would end with one of the two items
    // left out.
    PQsendQuery(first, "commit");
    EXPECT_TRUE(finish(first));
    EXPECT_TRUE(finish(second)) << PQerrorMessage(second);
    // The totals are read outside this transaction, so the second writer has to commit before they
    // can show its item.
    PQsendQuery(second, "commit");
    EXPECT_TRUE(finish(second));
    PQfinish(first);
    PQfinish(second);
    // 1000 + 2000 = 3000 over two employees.
    EXPECT_EQ(totals(runId), "2 3000.00 0.00 3000.00");
}

TEST_F(PayrollTest, StatusesMoveOnlyForwardWithServerStamps) {
    const QString runId = run();
    const QString path = QStringLiteral("payroll_runs?id=eq.%1").arg(runId);
    // Payment needs an approval first, so the jump to paid is refused, and so is making a run that
    // is approved from the start. outcome gives the number of rows touched, or the HTTP status of
    // a refusal as a negative number.
    EXPECT_EQ(outcome(rest("PATCH", path, Json{{"status", "paid"}}, "super-admin")), -409);
    EXPECT_EQ(outcome(rest("POST", QStringLiteral("payroll_runs"), Json{{"pay_period_id", period().toStdString()}, {"status", "approved"}},
                           "super-admin")),
              -409);
    // Stamps come from the caller and the server's clock, whatever the body says.
    ASSERT_EQ(outcome(rest("PATCH", path,
                           Json{{"status", "approved"}, {"approved_by", userId("agent").toStdString()}, {"approved_at", "2000-01-01T00:00:00Z"}},
                           "super-admin")),
              1);
    // concat_ws leaves out nulls, so the length of the result changes. Before payment paid_by is
    // null and its comparison disappears: "t t f" stands for approver, approval time and not
    // locked. Once paid_by is filled there are four letters. The one-minute window is what rules
    // out the approval time from the year 2000 sent in the body.
    const QString stamp = QStringLiteral("select concat_ws(' ', approved_by = '%2', approved_at > now() - interval '1 minute', "
                                         "paid_by = '%2', locked_at is not null) from payroll_runs where id = '%1'")
                              .arg(runId, userId("super-admin"));
    EXPECT_EQ(value(stamp), "t t f");
    ASSERT_EQ(outcome(rest("PATCH", path, Json{{"status", "paid"}}, "super-admin")), 1);
    EXPECT_EQ(value(stamp), "t t t f");
    // A step back from paid to approved is refused; the run must still be paid for the lock that
    // follows.
    EXPECT_EQ(outcome(rest("PATCH", path, Json{{"status", "approved"}}, "super-admin")), -409);
    ASSERT_EQ(outcome(rest("PATCH", path, Json{{"status", "locked"}}, "super-admin")), 1);
    EXPECT_EQ(value(stamp), "t t t t");
}

TEST_F(PayrollTest, LockedAndReversedRunsRefuseEveryChange) {
    for (const char* status : {"locked", "reversed"}) {
        SCOPED_TRACE(status);
        const QString runId = run("paid", {"agent"});
        // The run reaches reversed by way of locked, one step at a time, because the status rules
        // hold for direct SQL too.
        client.sql(QStringLiteral("update payroll_runs set status = 'locked' where id = '%1'").arg(runId));
        if (QLatin1String(status) == QLatin1String("reversed")) {
            client.sql(QStringLiteral("update payroll_runs set status = 'reversed' where id = '%1'").arg(runId));
        }
        const QString runPath = QStringLiteral("payroll_runs?id=eq.%1").arg(runId);
        const QString itemPath = QStringLiteral("payroll_items?run_id=eq.%1").arg(runId);
        // All six attempts are made before any reply is checked: a status move, an edit of the
        // totals, deleting the run, and changing, deleting and adding a line.
        const Reply replies[] = {
            rest("PATCH", runPath, Json{{"status", "approved"}}, "super-admin"),
            rest("PATCH", runPath, Json{{"total_net", 0}}, "super-admin"),
            rest("DELETE", runPath, nullptr, "super-admin"),
            rest("PATCH", itemPath, Json{{"bonus", 5}}, "super-admin"),
            rest("DELETE", itemPath, nullptr, "super-admin"),
            saveItem(runId, "agent2", amounts(10)),
        };
        for (const Reply& reply : replies) {
            EXPECT_EQ(reply.status, 409) << reply.body.constData();
            EXPECT_EQ(reply.json().value("message", std::string()), kLocked);
        }
        // The fixture's line for agent earns 1000 and deducts 100, so an untouched run still shows
        // one employee and a net of 900.00.
        EXPECT_EQ(value(QStringLiteral("select concat_ws(' ', status, employee_count, total_net) from payroll_runs where id = '%1'").arg(runId)),
                  QStringLiteral("%1 1 900.00").arg(QLatin1String(status)));
    }
}

// Once approved, a run's payslips are out: no path changes, adds or removes a line of it, nor
// deletes it. An approved run is reopened (back to draft, its approval cleared) to be corrected; a
// paid one stays as it is.
TEST_F(PayrollTest, ReleasedRunsKeepTheirLinesUntilReopened) {
    for (const char* status : {"approved", "paid"}) {
        SCOPED_TRACE(status);
        const QString runId = run(QLatin1String(status), {"agent"});
        // A draft may still be edited, so when its line is moved into the released run, the
        // refusal has to come from the run it would enter.
        const QString draft = run("draft", {"agent3"});
        const QString runPath = QStringLiteral("payroll_runs?id=eq.%1").arg(runId);
        const QString itemPath = QStringLiteral("payroll_items?run_id=eq.%1").arg(runId);
        const Reply replies[] = {
            rest("PATCH", itemPath, Json{{"bonus", 500}}, "super-admin"),
            rest("DELETE", itemPath, nullptr, "super-admin"),
            saveItem(runId, "agent", amounts(1500)),
            saveItem(runId, "agent2", amounts(10)),
            // A line of another run moved into it.
            rest("PATCH", QStringLiteral("payroll_items?run_id=eq.%1").arg(draft), Json{{"run_id", runId.toStdString()}}, "super-admin"),
            rest("DELETE", runPath, nullptr, "super-admin"),
        };
        for (const Reply& reply : replies) {
            EXPECT_EQ(reply.status, 409) << reply.body.constData();
            // Only the shared start of the message is compared, since the wording after it need
            // not be that of a locked run.
            EXPECT_TRUE(QString::fromStdString(reply.json().value("message", std::string())).startsWith(QStringLiteral("That payroll run is ")))
                << reply.body.constData();
        }
        // The server's own statements (and so any procedure) meet the same rule.
        for (const QString& statement :
             {QStringLiteral("update payroll_items set bonus = 5 where run_id = '%1' returning 'changed'"),
              QStringLiteral("insert into payroll_items (run_id, user_id, basic_pay) values ('%1', '%2', 1) returning 'added'"),
              QStringLiteral("delete from payroll_items where run_id = '%1' returning 'removed'")}) {
            // The returning clause makes a statement that wrote a row give back a word, so an
            // empty value means that nothing was written. The insert names agent2, who has no line
            // in this run, so a clash with an existing line cannot be what stops it.
            EXPECT_EQ(value(statement.arg(runId, userId("agent2"))), QString()) << statement.toStdString();
        }
        EXPECT_EQ(totals(runId), "1 1000.00 100.00 900.00");
    }

    // The correction from start to end: reopen, save again, approve again. Reopening has to clear
    // the approver and the time, and leaves one audit entry of its own.
    const QString approved = run("approved", {"agent"});
    const QString path = QStringLiteral("payroll_runs?id=eq.%1").arg(approved);
    ASSERT_EQ(outcome(rest("PATCH", path, Json{{"status", "draft"}}, "super-admin")), 1);
    EXPECT_EQ(value(QStringLiteral("select concat_ws(' ', status, approved_by is null, approved_at is null) from payroll_runs where id = '%1'")
                        .arg(approved)),
              "draft t t");
    EXPECT_EQ(value(QStringLiteral("select count(*) from audit_logs where action = 'reopen_payroll_run' and entity_id = '%1'").arg(approved)),
              "1");
    // The status is 200 and not 201 because agent's line is already there and gets replaced. Its
    // deduction of 100 goes to 0 with the new amounts, so gross and net are both 1500.00.
    ASSERT_EQ(saveItem(approved, "agent", amounts(1500)).status, 200);
    EXPECT_EQ(totals(approved), "1 1500.00 0.00 1500.00");
    ASSERT_EQ(outcome(rest("PATCH", path, Json{{"status", "approved"}}, "super-admin")), 1);

    // Payment closes this way back: a paid run cannot return to draft.
    const QString paid = run("paid", {"agent"});
    EXPECT_EQ(outcome(rest("PATCH", QStringLiteral("payroll_runs?id=eq.%1").arg(paid), Json{{"status", "draft"}}, "super-admin")), -409);
}

TEST_F(PayrollTest, PayslipsReachOnlyTheirOwnEmployeeOnceReleased) {
    QStringList runs;
    // Makes one run for each status, and reversed follows below by way of a locked run. That is
    // seven runs with a line each for agent and agent2, so 14 lines in all.
    for (const char* status : {"draft", "computed", "under_review", "approved", "paid", "locked"}) {
        runs << run(QLatin1String(status), {"agent", "agent2"});
    }
    runs << run("locked", {"agent", "agent2"});
    client.sql(QStringLiteral("update payroll_runs set status = 'reversed' where id = '%1'").arg(runs.last()));
    const QString inRuns = QStringLiteral("in.(%1)").arg(runs.join(QLatin1Char(',')));
    // The nested select asks the backend to join each line to its run and that run's pay period.
    // An employee therefore needs read access to all three tables to get a complete payslip.
    const QString embed = QStringLiteral("select=id,user_id,payroll_runs(status,pay_periods(period_end))");
    const QString items = QStringLiteral("payroll_items?%1&run_id=%2").arg(embed, inRuns);
    // Collects the pay periods of the seven runs into one comma-separated list, taken from the
    // first column of the first row.
    const QString periods = QStringLiteral("pay_periods?id=in.(%1)").arg(
        client.sql(QStringLiteral("select string_agg(pay_period_id::text, ',') from payroll_runs where id = any('{%1}')").arg(runs.join(',')))
            .value(0)
            .value(0));
    // Each rule gives the caller, method, path, body and expected outcome. The super admin sees
    // all 14 lines and 7 runs. An employee sees 3, which fits approved, paid and locked; draft,
    // computed, under_review and reversed stay hidden. Row security filters reads and updates
    // silently, so those expect 0 rows and no error, even when an agent tries to mark runs as
    // paid. A forbidden insert is refused outright with 403.
    const AccessRule rules[] = {
        {"super-admin", "GET", items, nullptr, 14},
        {"super-admin", "GET", QStringLiteral("payroll_runs?id=%1").arg(inRuns), nullptr, 7},
        {"agent", "GET", items, nullptr, 3},
        {"agent", "GET", QStringLiteral("%1&user_id=eq.%2").arg(items, userId("agent2")), nullptr, 0},
        {"agent2", "GET", items, nullptr, 3},
        {"agent", "GET", QStringLiteral("payroll_runs?id=%1").arg(inRuns), nullptr, 3},
        {"agent", "GET", periods, nullptr, 3},
        {"admin", "GET", items, nullptr, 0},
        {"admin", "GET", periods, nullptr, 0},
        {"member", "GET", items, nullptr, 0},
        // Without a signed-in user the app asks for nobody's id; the backend refuses it.
        {"agent", "GET", QStringLiteral("payroll_items?user_id=eq."), nullptr, -400},
        {"agent", "PATCH", QStringLiteral("payroll_runs?id=%1").arg(inRuns), Json{{"status", "paid"}}, 0},
        {"admin", "POST", QStringLiteral("payroll_runs"), Json{{"pay_period_id", period().toStdString()}}, -403},
        {"agent", "POST", QStringLiteral("pay_periods"),
         Json{{"period_start", "2031-02-01"}, {"period_end", "2031-02-15"}, {"payout_date", "2031-02-20"}}, -403},
    };
    expectRules(rules);
    // What the agent reads embeds its released run and period.
    for (const Json& item : rest("GET", items, nullptr, "agent").json()) {
        // The counts above would not notice three lines of the wrong person, so the owner of each
        // line is checked here.
        EXPECT_EQ(item["user_id"], userId("agent").toStdString());
        EXPECT_TRUE(item["payroll_runs"]["pay_periods"]["period_end"].is_string()) << item.dump();
    }
}

}  // namespace
}  // namespace zelmo::backend_tests
