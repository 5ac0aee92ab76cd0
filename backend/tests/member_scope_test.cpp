// A member reads and changes only what is theirs, and a payee only their own payslip: the server holds
// it for every way a request goes (a table read, a procedure acting on a call's contact).
#include "payroll_fixture.h"

#include <gtest/gtest.h>

namespace zelmo::backend_tests {
namespace {

// Checks row access by asking the running backend the same question as different users and
// comparing what comes back. The helpers work straight in the database: one asks which contact a
// number resolves to under a user's claim, the other plants a call log with a chosen contact link.
// The tests then go through the REST and RPC routes as that user and read the result back by SQL,
// so a refusal counts only if the stored row is unchanged as well. Numbers carry the test's tag,
// which is how the clean-up finds its rows.
class MemberScopeTest : public PayrollTest {
protected:
    void TearDown() override {
        if (BackendClient::configured()) {
            // QString::arg fills %1 with the tag and leaves both percent signs, which LIKE reads
            // as any ending. Call logs go before contacts because their contact_id points at them.
            client.sql(QStringLiteral("delete from call_logs where to_number like '+1646%1%%'; "
                                      "delete from contacts where phone_primary like '+1646%1%%'")
                           .arg(tag));
        }
        // The base clean-up runs last, and runs even when no backend is configured.
        PayrollTest::TearDown();
    }

    // The contact a call to `number` is matched to when `who` makes it; "none" without one.
    QString matchedContact(const QString& who, const QString& number) {
        // A do block returns no rows, so the answer travels through the zelmo.probe setting. The
        // claim is set for the transaction only (true), the probe for the session (false), so the
        // select after the block can still read it. Each value(0) falls back to an empty value
        // when the reply has no row, so a failed query gives "" and not "none".
        return client
            .sql(QStringLiteral("do $$ begin perform set_config('request.jwt.claim.sub', '%1', true); "
                                "perform set_config('zelmo.probe', coalesce(internal.contact_for_number('%2')::text, 'none'), false); "
                                "end $$; select current_setting('zelmo.probe')")
                     .arg(userId(who), number))
            .value(0)
            .value(0);
    }
    QString callOf(const QString& who, const QString& contact, int n) {
        // Written directly, so the link can be one that number matching would not make, such as a
        // member's call tied to a company contact.
        return value(QStringLiteral("insert into call_logs (user_id, direction, to_number, status, contact_id) "
                                    "values ('%1', 'outbound', '%2', 'completed', '%3') returning id")
                         .arg(userId(who), number(n), contact));
    }
};

TEST_F(MemberScopeTest, MembersReadNoStaffAndPayeesReadNoRunTotals) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    const QString superAdmin = QStringLiteral("profiles?select=id,full_name,role&id=eq.") + userId(QStringLiteral("super-admin"));
    // The agent is the run's one payee, which makes the agent's own payslip and run row readable
    // below.
    const QString runId = run(QStringLiteral("approved"), {QStringLiteral("agent")});
    const QString runRow = QStringLiteral("payroll_runs?select=id,status,total_gross,total_net,employee_count&id=eq.") + runId;
    const QString payslip = QStringLiteral("payroll_items?select=id,net_pay,payroll_runs(status)&run_id=eq.") + runId;
    // Each path names its rows by filter, so 0 means the row is hidden from that role and 1 that
    // it is visible. An admin who is not a payee gets 0 for the same run that the agent and the
    // super admin see.
    const AccessRule rules[] = {
        {"member", "GET", superAdmin, nullptr, 0},
        {"member", "GET", QStringLiteral("profiles?select=id&role=neq.member"), nullptr, 0},
        {"agent", "GET", superAdmin, nullptr, 1},
        {"agent", "GET", payslip, nullptr, 1},
        {"agent", "GET", runRow, nullptr, 1},
        {"admin", "GET", runRow, nullptr, 0},
        {"member", "GET", runRow, nullptr, 0},
        {"super-admin", "GET", runRow, nullptr, 1},
    };
    expectRules(rules);

    // The payee's run row says where the run is, not what the company paid.
    const Reply own = rest("GET", runRow, nullptr, QStringLiteral("agent"));
    // Stops here on an error reply, whose body would not be the array the next lines index.
    ASSERT_EQ(own.status, 200) << own.body.constData();
    EXPECT_EQ(own.json()[0]["status"], "approved");
    // The rules above count rows only; hidden columns still arrive as keys, with null in them.
    for (const char* total : {"total_gross", "total_net", "employee_count"}) {
        EXPECT_TRUE(own.json()[0][total].is_null()) << total << " " << own.body.constData();
    }
    // The same query as a super admin gives 1 employee, so the nulls above come from who is asking
    // and not from an empty run.
    const Reply managed = rest("GET", runRow, nullptr, QStringLiteral("super-admin"));
    ASSERT_EQ(managed.status, 200) << managed.body.constData();
    EXPECT_EQ(managed.json()[0]["employee_count"], 1);
}

TEST_F(MemberScopeTest, AMembersCallOutcomeChangesOnlyTheirOwnContacts) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    // No member_id makes this a company contact; the next one differs by carrying the member's id.
    const QString company = value(QStringLiteral("insert into contacts (full_name, phone_primary, status) "
                                                 "values ('Ada Answers %1', '%2', 'active') returning id")
                                      .arg(tag, number(1)));
    const QString own = value(QStringLiteral("insert into contacts (full_name, phone_primary, status, member_id) "
                                             "values ('Own lead %1', '%2', 'active', '%3') returning id")
                                  .arg(tag, number(2), userId(QStringLiteral("member"))));
    // A member's call to a company contact's number is matched to no contact; staff's is.
    EXPECT_EQ(matchedContact(QStringLiteral("member"), number(1)), QStringLiteral("none"));
    EXPECT_EQ(matchedContact(QStringLiteral("agent"), number(1)), company);
    EXPECT_EQ(matchedContact(QStringLiteral("member"), number(2)), own);

    // Always sent as the member. Only p_contact_status asks for a change to the contact; the
    // disposition belongs to the call.
    const auto outcome = [&](const QString& call, const char* status) {
        return rpc("save_call_disposition",
                   {{"p_call_log_id", call.toStdString()}, {"p_disposition", "Interested"}, {"p_notes", nullptr},
                    {"p_callback_at", nullptr}, {"p_contact_status", status}},
                   QStringLiteral("member"));
    };
    // A call linked to a company contact before: its status stays whatever the member asks.
    const Reply refused = outcome(callOf(QStringLiteral("member"), company, 1), "new");
    EXPECT_EQ(refused.status, 403) << refused.body.constData();
    EXPECT_EQ(refused.json().value("message", std::string()), "You can change only your own contacts.");
    // Read from the database, since a 403 alone would not show that nothing was written.
    EXPECT_EQ(value(QStringLiteral("select status from contacts where id = '%1'").arg(company)), "active");
    const Reply mine = outcome(callOf(QStringLiteral("member"), own, 2), "archived");
    // Integer division accepts any success: 200 and 204 both give 2.
    EXPECT_EQ(mine.status / 100, 2) << mine.body.constData();
    EXPECT_EQ(value(QStringLiteral("select status from contacts where id = '%1'").arg(own)), "archived");
    // The direct table route answers differently from the procedure: a row the member may not
    // change is filtered out, so the PATCH changes an empty set and is no error. The select after
    // it confirms the status.
    EXPECT_EQ(rest("PATCH", QStringLiteral("contacts?id=eq.") + company, {{"status", "new"}}, QStringLiteral("member")).json().size(), 0u);
    EXPECT_EQ(value(QStringLiteral("select status from contacts where id = '%1'").arg(company)), "active");
}

}  // namespace
}  // namespace zelmo::backend_tests
