// Rules the server holds whatever the client does: the do-not-call list, the payroll passcode's unlock,
// the private number space of members, the client sheet's route access and signed links' lifetime.
#include "contacts_leads_fixture.h"

#include "supabase_testing/backend_database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

namespace zelmo::backend_tests {
namespace {

using testing::BackendDatabase;

// Adds to the base fixture calls under a token of the test's choosing, accounts that live for one
// test, and the super admin's payroll passcode. Accounts made by freshAccount() are noted in
// m_accounts and removed in TearDown().
class ServerRulesTest : public ContactsLeadsTest {
protected:
    // Takes the token itself instead of a role name, because the payroll rules depend on which
    // session of an account is calling.
    Reply call(const char* function, const Json& body, const QByteArray& bearer) {
        return client.send("POST", QStringLiteral("/functions/v1/") + QLatin1String(function), QByteArray::fromStdString(body.dump()), {},
                           bearer);
    }
    // A fresh account of `role`, signed in: its id and access token.
    std::pair<QString, QByteArray> freshAccount(const QString& role) {
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString email = BackendDatabase::createAccount(password, QStringLiteral("Rules Tester"), role);
        // Noted before the sign-in, so the account is removed even if signing in fails.
        m_accounts << email;
        return signIn(email, password);
    }
    // Gives the user id and access token. Each call is a new password grant and so opens a session
    // of its own, which the payroll test relies on. An error object in the answer gives two empty
    // values, not an exception, since each lookup has a default.
    std::pair<QString, QByteArray> signIn(const QString& email, const QString& password) {
        const Json session = client
                                 .send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                       QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", password.toStdString()}}.dump()))
                                 .json();
        return {QString::fromStdString(session.value("user", Json::object()).value("id", std::string())),
                QByteArray::fromStdString(session.value("access_token", std::string()))};
    }
    // Finds the passcode in the accounts file that the environment names. A file that cannot be
    // opened, or one without a super_admin entry, gives an empty string, so the failure shows at
    // the verify call that uses it.
    static std::string superAdminPasscode() {
        QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray text = file.readAll();
        for (const Json& account : Json::parse(text.begin(), text.end(), nullptr, false)) {
            if (account.value("role", std::string()) == "super_admin") {
                return account.value("payroll_passcode", std::string());
            }
        }
        return {};
    }
    // Runs after a failed ASSERT too, so m_accounts may hold only the accounts made up to that
    // point.
    void TearDown() override {
        for (const QString& email : m_accounts) {
            client.sql(QStringLiteral("delete from auth.users where email = '%1'").arg(email));
        }
        ContactsLeadsTest::TearDown();
    }

    QStringList m_accounts;
};

// Puts one contact and its two numbers on the list, tries to get them off by direct writes, then
// uses clear_contact_dnc. In these checks a positive outcome is the number of rows answered and a
// negative one the refusing status: 1 for the contact switched on, -403 for a forbidden write.
TEST_F(ServerRulesTest, ANumberLeavesTheDoNotCallListOnlyThroughTheAuditedSwitch) {
    const QString id = contact(QStringLiteral("full_name, phone_primary, phone_mobile"),
                               QStringLiteral("'Dnc %1', '%2', '%3'").arg(tag, number(1), number(2)));
    const QString row = QStringLiteral("contacts?select=is_dnc,status&id=eq.") + id;
    // Switched on as the app does: the flag, the status and the numbers.
    ASSERT_EQ(outcome(rest("PATCH", row, {{"is_dnc", true}, {"status", "dnc"}}, QStringLiteral("agent"))), 1);
    for (int n : {1, 2}) {
        const Json row{{"phone_number", number(n).toStdString()}, {"reason", "Marked"}, {"source", "manual"}};
        const Reply listed = client.send("POST", QStringLiteral("/rest/v1/dnc_list?on_conflict=phone_number&select=id"),
                                         QByteArray::fromStdString(row.dump()),
                                         {{"Prefer", "resolution=merge-duplicates,return=representation"}}, token(QStringLiteral("agent")));
        ASSERT_LT(listed.status, 300) << listed.body.constData();
    }
    // Exactly one entry is expected, under the agent's id: listing the two numbers must not add
    // further mark_dnc entries for the contact.
    EXPECT_EQ(count(QStringLiteral("select 1 from audit_logs where action = 'mark_dnc' and entity_id = '%1' and user_id = '%2'")
                        .arg(id, userId(QStringLiteral("agent")))),
              1);

    // Neither the flag nor a listed number goes away by a direct write, whoever asks.
    for (const char* who : {"agent", "super-admin"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(outcome(rest("PATCH", row, {{"is_dnc", false}}, QLatin1String(who))), -403);
        // A plus sign in a query string reads as a space, so it is sent as %2B; otherwise the
        // filter would name a different number from the listed one.
        EXPECT_EQ(outcome(rest("DELETE", QStringLiteral("dnc_list?select=id&phone_number=eq.") + QString(number(1)).replace('+', "%2B"), nullptr,
                               QLatin1String(who))),
                  -403);
        // Changing a listed number to number(3) would free number(1) just as a delete would, so
        // updates have to be refused as well.
        EXPECT_EQ(outcome(rest("PATCH", QStringLiteral("dnc_list?select=id&phone_number=eq.") + QString(number(1)).replace('+', "%2B"),
                               {{"phone_number", number(3).toStdString()}}, QLatin1String(who))),
                  -403);
    }
    // Both rows must have outlasted the refused writes of both roles; the statuses alone would not
    // show that.
    EXPECT_EQ(count(QStringLiteral("select 1 from dnc_list where phone_number in ('%1', '%2')").arg(number(1), number(2))), 2);

    // The switch turned off: one call clears the contact and its numbers, and says who did it.
    const Reply cleared = rpc("clear_contact_dnc", {{"p_contact_id", id.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(cleared.status, 204) << cleared.body.constData();
    // The call puts the status back to "active" along with the flag, undoing both values of the
    // first PATCH.
    EXPECT_EQ(rest("GET", row, nullptr, QStringLiteral("agent")).json(), (Json::array({{{"is_dnc", false}, {"status", "active"}}})));
    EXPECT_EQ(count(QStringLiteral("select 1 from dnc_list where phone_number in ('%1', '%2')").arg(number(1), number(2))), 0);
    // The entry keeps the removed numbers as a JSON array and the comparison is by text, so their
    // order and the space after the comma both count.
    EXPECT_EQ(value(QStringLiteral("select old_value ->> 'dnc_numbers' from audit_logs where action = 'remove_dnc' and entity_id = '%1' "
                                   "and user_id = '%2'")
                        .arg(id, userId(QStringLiteral("agent")))),
              QStringLiteral("[\"%1\", \"%2\"]").arg(number(1), number(2)));
    // A random id belongs to no contact: the call must answer 404, not report success for having
    // cleared nothing.
    EXPECT_EQ(rpc("clear_contact_dnc", {{"p_contact_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}}, QStringLiteral("agent")).status,
              404);
    client.sql(QStringLiteral("delete from audit_logs where entity_id = '%1'").arg(id));
}

TEST_F(ServerRulesTest, AgentsWriteOnlyTheContactColumnsTheirScreensWrite) {
    const QString id = contact(QStringLiteral("full_name"), QStringLiteral("'Columns %1'").arg(tag));
    const QString row = QStringLiteral("contacts?select=id&id=eq.") + id;
    const std::string agent2 = userId(QStringLiteral("agent2")).toStdString();
    // Each rule gives the role, method, path, body and expected outcome. Assigning the contact to
    // agent2 is refused to the agent but open to the admin, and an agent may create a contact
    // assigned to themselves but not one assigned to agent2. A member_id is refused to the agent
    // on update and to the admin on insert, so no staff write here can place a contact in a
    // member's private space.
    const AccessRule rules[] = {
        // The form's values, the call outcome's status and the do-not-call switch.
        {"agent", "PATCH", row, {{"full_name", "Renamed " + tag.toStdString()}, {"city", "Austin"}, {"tags", {"vip"}}, {"status", "active"}}, 1},
        {"agent", "PATCH", row, {{"is_dnc", true}}, 1},
        {"agent", "PATCH", row, {{"assigned_user_id", agent2}}, -403},
        {"agent", "PATCH", row, {{"member_id", userId(QStringLiteral("member")).toStdString()}}, -403},
        {"agent", "PATCH", row, {{"custom_fields", {{"a", 1}}}}, -403},
        {"agent", "POST", QStringLiteral("contacts?select=id"), {{"full_name", "Theirs " + tag.toStdString()}, {"assigned_user_id", agent2}}, -403},
        {"agent", "POST", QStringLiteral("contacts?select=id"),
         {{"full_name", "Mine " + tag.toStdString()}, {"assigned_user_id", userId(QStringLiteral("agent")).toStdString()}}, 1},
        {"admin", "PATCH", row, {{"assigned_user_id", agent2}}, 1},
        {"admin", "POST", QStringLiteral("contacts?select=id"), {{"full_name", "Private " + tag.toStdString()}, {"member_id", userId(QStringLiteral("admin")).toStdString()}},
         -403},
    };
    expectRules(rules);
}

TEST_F(ServerRulesTest, PayrollDataNeedsTheSessionThatEnteredThePasscode) {
    // One statement makes the pay period and a run in it: the period's id passes from the first
    // insert to the second, and only the run's id comes back.
    const QString runId = value(QStringLiteral("with p as (insert into pay_periods (period_start, period_end, payout_date) "
                                               "values ('2031-05-01', '2031-05-15', '2031-05-20') returning id) "
                                               "insert into payroll_runs (pay_period_id) select id from p returning id"));
    const QString runs = QStringLiteral("/rest/v1/payroll_runs?select=id&id=eq.") + runId;
    // Gives the number of rows the token sees, or the negated status when the answer is no array.
    // So 0 means the request was allowed but the run stayed hidden, while -403 would mean that the
    // request itself was refused.
    const auto visible = [&](const QByteArray& token) {
        const Reply reply = client.send("GET", runs, {}, {}, token);
        return reply.json().is_array() ? int(reply.json().size()) : -reply.status;
    };
    // Two sign-ins of one account give the same user id but different sessions. Only the second
    // enters the passcode, so any difference between the tokens comes from the session, not from
    // the role or the user.
    const auto [superAdmin, locked] = signIn(client.email(QStringLiteral("super_admin")), client.password(QStringLiteral("super_admin")));
    const auto [same, unlocked] = signIn(client.email(QStringLiteral("super_admin")), client.password(QStringLiteral("super_admin")));
    EXPECT_EQ(visible(unlocked), 0) << "the role alone opens nothing";

    const Reply verified = call("payroll-passcode-verify", {{"passcode", superAdminPasscode()}}, unlocked);
    ASSERT_EQ(verified.status, 200) << verified.body.constData();
    EXPECT_EQ(visible(unlocked), 1);
    EXPECT_EQ(visible(locked), 0) << "another session of the same account stays locked";
    // The locked session's update is not refused outright; it finds no row to change, so the
    // returned representation is an empty array.
    EXPECT_EQ(client.send("PATCH", runs, R"({"status":"approved"})", {{"Prefer", "return=representation"}}, locked).json().size(), 0u);

    // The unlock ends with its lifetime and with the session.
    const QString session = value(QStringLiteral("select session_id from internal.payroll_unlocks where user_id = '%1' "
                                                 "order by expires_at desc limit 1")
                                      .arg(same));
    // The expiry is moved by hand instead of waited for. One second in the past hides the run from
    // the same token and one minute ahead shows it again, so the stored time decides at each
    // request.
    client.sql(QStringLiteral("update internal.payroll_unlocks set expires_at = now() - interval '1 second' where session_id = '%1'").arg(session));
    EXPECT_EQ(visible(unlocked), 0);
    client.sql(QStringLiteral("update internal.payroll_unlocks set expires_at = now() + interval '1 minute' where session_id = '%1'").arg(session));
    // The unlock must be live before the logout; with a lapsed one, the check after it would say
    // less about what ending the session does.
    ASSERT_EQ(visible(unlocked), 1);
    ASSERT_EQ(client.send("POST", QStringLiteral("/auth/v1/logout"), {}, {}, unlocked).status, 204);
    EXPECT_EQ(count(QStringLiteral("select 1 from internal.payroll_unlocks where session_id = '%1'").arg(session)), 0);
    // The deleted run hands back its pay_period_id, so the period goes too without its id having
    // been kept.
    client.sql(QStringLiteral("with run as (delete from payroll_runs where id = '%1' returning pay_period_id) "
                              "delete from pay_periods where id in (select pay_period_id from run)")
                   .arg(runId));
}

TEST_F(ServerRulesTest, APasscodeLockedOutCostsNoHashAndEachUserHasFewTries) {
    // A hash this slow to check (bcrypt cost 15, seconds) would show in the answer's time.
    const auto [user, token] = freshAccount(QStringLiteral("agent"));
    // The lockout is written straight into the table, and the passcode sent below is the right
    // one, so the refusal can only come from locked_until. Each step of bcrypt cost doubles the
    // work: cost 15 means 2^15, or 32768, rounds.
    client.sql(QStringLiteral("insert into internal.payroll_passcodes (user_id, passcode_hash, locked_until) "
                              "values ('%1', crypto.crypt('Slow12345', crypto.gen_salt('bf', 15)), now() + interval '10 minutes')")
                   .arg(user));
    QElapsedTimer answered;
    answered.start();
    const Reply locked = call("payroll-passcode-verify", {{"passcode", "Slow12345"}}, token);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.json().value("code", std::string()), "locked_out");
    // The limit is in milliseconds and covers the whole HTTP round trip, so it leaves room for the
    // request but not for the slow hash.
    EXPECT_LT(answered.elapsed(), 500);

    // A second account is needed because the first would keep answering "locked_out", which would
    // hide the limit on tries.
    const auto [other, otherToken] = freshAccount(QStringLiteral("agent"));
    // Tries count even when there is no passcode to compare with: those with i from 0 to 19 answer
    // 404, and the 21st, after the loop, answers 429.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(call("payroll-passcode-verify", {{"passcode", "Any12345"}}, otherToken).status, 404) << i;  // no passcode yet
    }
    const Reply limited = call("payroll-passcode-verify", {{"passcode", "Any12345"}}, otherToken);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json().value("code", std::string()), "too_many_attempts");
}

TEST_F(ServerRulesTest, AMembersPrivateContactsHaveTheirOwnNumberSpace) {
    // Made without a member_id, so it is the company's contact; the member's contact with the same
    // number(1) comes next to it.
    const QString company = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Company %1', '%2'").arg(tag, number(1)));
    const auto [memberId, memberToken] = freshAccount(QStringLiteral("member"));
    // Sends as the member, so the server takes the owner from the token and no member id appears
    // in the body.
    const auto privateLead = [&](const QString& name, int n) {
        return client.send("POST", QStringLiteral("/rest/v1/rpc/create_private_member_lead"),
                           QByteArray::fromStdString(Json{{"p_full_name", name.toStdString()}, {"p_phone", number(n).toStdString()},
                                                          {"p_email", "private@example.com"}, {"p_notes", nullptr}}
                                                         .dump()),
                           {}, memberToken);
    };
    // A company number tells the member nothing: their own contact is made.
    ASSERT_EQ(privateLead(QStringLiteral("Mine ") + tag, 1).status, 200);
    // Only their own numbers are "in use".
    const Reply again = privateLead(QStringLiteral("Again ") + tag, 1);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json().value("message", std::string()), "That phone number is already in use.");
    // Sent without an e-mail, so that one written by the import below would show up in this
    // contact.
    ASSERT_EQ(client.send("POST", QStringLiteral("/rest/v1/rpc/create_private_member_lead"),
                          QByteArray::fromStdString(Json{{"p_full_name", "Only mine"}, {"p_phone", number(4).toStdString()}, {"p_email", nullptr},
                                                         {"p_notes", nullptr}}
                                                        .dump()),
                          {}, memberToken)
                  .status,
              200);

    // An import finds the company's contacts only: a number the member also holds joins the company
    // contact, and a number only the member holds gets a company contact of its own.
    const QString batchId = batch();
    // The two rows cover both cases: number(1) is held by the company and the member, number(4) by
    // the member alone.
    const Reply imported = rpc("import_lead_rows",
                               {{"p_batch_id", batchId.toStdString()}, {"p_position", 0},
                                {"p_agent_ids", Json::array({userId(QStringLiteral("agent")).toStdString()})}, {"p_turn", 0}, {"p_category_id", nullptr},
                                {"p_rows", Json::array({{{"phone", number(1).toStdString()}, {"full_name", "Sheet one"}, {"email", "sheet@example.com"}},
                                                        {{"phone", number(4).toStdString()}, {"full_name", "Sheet four"}, {"email", "four@example.com"}}})}},
                               QStringLiteral("admin"));
    ASSERT_EQ(imported.status, 200) << imported.body.constData();
    EXPECT_EQ(imported.json()["answers"], (Json::array({"imported", "imported"})));
    // A contact without a member_id reads as "company" and a private one as its member's id. A
    // lead tied to the member's contact would therefore put a UUID in the list.
    EXPECT_EQ(value(QStringLiteral("select string_agg(coalesce(c.member_id::text, 'company'), ',' order by c.phone_primary_e164) "
                                   "from leads l join contacts c on c.id = l.contact_id where l.batch_id = '%1'")
                        .arg(batchId)),
              QStringLiteral("company,company"));
    // The id is still that of the contact made at the start, so the first row joined it instead of
    // making a second company contact.
    EXPECT_EQ(value(QStringLiteral("select id from contacts where phone_primary_e164 = '%1' and member_id is null").arg(number(1))), company);
    EXPECT_EQ(value(QStringLiteral("select concat_ws('/', full_name, email) from contacts where member_id = '%1' and phone_primary_e164 = '%2'")
                        .arg(memberId, number(4))),
              QStringLiteral("Only mine"));
    // The agent dealt the leads sees both.
    EXPECT_EQ(outcome(rest("GET", QStringLiteral("leads?select=id,contact:contacts!inner(id)&batch_id=eq.") + batchId, nullptr,
                           QStringLiteral("agent"))),
              2);
}

TEST_F(ServerRulesTest, TheClientSheetFollowsTheRouteTableAndItsOverrides) {
    // Each case in a transaction of its own that is never committed, so that no other test sees the overrides.
    const auto sees = [&](const QString& who, const QString& overrides) {
        // The caller is played inside the database: the overrides run first, under the
        // connection's own rights, then the claims name the user and the role changes to
        // "authenticated", so the final select runs with a client's rights. The $c$ quotes let the
        // JSON stand in the SQL without escaping.
        const QString claims = QString::fromStdString(Json{{"sub", userId(who).toStdString()}, {"role", "authenticated"}}.dump());
        // Never committed: the connection closes with the transaction open.
        return value(QStringLiteral("begin; %1; select set_config('request.jwt.claims', $c$%2$c$, true); set local role authenticated; "
                                    "select internal.can_open('/zelmo-clients')::text || ',' || (select count(*) from zelmo_column_defs where is_system) "
                                    "|| ',' || internal.can_open('/users')::text")
                         .arg(overrides.isEmpty() ? QStringLiteral("select 1") : overrides, claims))
            .toStdString();
    };
    // Turns the route round, open to agents and closed to admins. Earlier rows for it are deleted
    // first so that the inserts do not meet them.
    const QString agentIn = QStringLiteral("delete from feature_permissions where route_path = '/zelmo-clients'; "
                                           "insert into feature_permissions (role, route_path, enabled) values "
                                           "('agent', '/zelmo-clients', true), ('admin', '/zelmo-clients', false)");
    const QString usersClosed = QStringLiteral("delete from feature_permissions where route_path = '/users'; "
                                               "insert into feature_permissions (role, route_path, enabled) values ('super_admin', '/users', false)");
    // The three parts are whether the caller may open the client sheet, how many system columns
    // they can read, and whether they may open the users page. "true,26,false" thus means the
    // sheet is open with 26 system columns visible; adding or removing a system column changes
    // that number here.
    EXPECT_EQ(sees(QStringLiteral("agent"), {}), "false,0,false");
    EXPECT_EQ(sees(QStringLiteral("admin"), {}), "true,26,false");
    EXPECT_EQ(sees(QStringLiteral("member"), {}), "false,0,false");
    EXPECT_EQ(sees(QStringLiteral("agent"), agentIn), "true,26,false");
    EXPECT_EQ(sees(QStringLiteral("admin"), agentIn), "false,0,false");
    // A super admin keeps the pages that cannot be closed to them.
    EXPECT_EQ(sees(QStringLiteral("super-admin"), usersClosed), "true,26,true");
}

TEST_F(ServerRulesTest, SignedLinksLiveAWeekAtMost) {
    const QString object = QStringLiteral("/storage/v1/object/uploads/rules-%1/a.txt").arg(tag);
    ASSERT_EQ(client.send("POST", object, "text", {{"Content-Type", "text/plain"}}, token(QStringLiteral("agent"))).status, 200);
    // Turns the object's path into its signing path: /storage/v1/object/uploads/... becomes
    // /storage/v1/object/sign/uploads/.... The lifetime is in seconds, and just the status is
    // returned.
    const auto sign = [&](long long seconds) {
        return client
            .send("POST", QString(object).replace(QStringLiteral("/object/"), QStringLiteral("/object/sign/")),
                  QByteArray::fromStdString(Json{{"expiresIn", seconds}}.dump()), {}, token(QStringLiteral("agent")))
            .status;
    };
    // The limit is inclusive: 604800 seconds, seven days, is accepted, and one second more is
    // refused, not cut down to the limit.
    EXPECT_EQ(sign(7 * 24 * 3600), 200);
    EXPECT_EQ(sign(7 * 24 * 3600 + 1), 400);
    // The LL suffix makes the product 64-bit: 3153600000 seconds would overflow a 32-bit int,
    // whose largest value is 2147483647.
    EXPECT_EQ(sign(100LL * 365 * 24 * 3600), 400);
    client.send("DELETE", object, {}, {}, token(QStringLiteral("agent")));
}

TEST_F(ServerRulesTest, HashFunctionsAreNoLongerServedToClients) {
    // The empty bearer is the anonymous caller. The strongest role gets the same 404, so the
    // function is absent from the API, not merely forbidden to some.
    for (const QByteArray& bearer : {QByteArray(), token(QStringLiteral("super-admin"))}) {
        // The salt asks for bcrypt cost 31, which is 2^31 rounds: a single call, if served, would
        // keep a database connection busy for a very long time.
        const Reply crypt = client.send("POST", QStringLiteral("/rest/v1/rpc/crypt"), R"({"password":"x","salt":"$2a$31$abcdefghijklmnopqrstuu"})",
                                        {}, bearer);
        EXPECT_EQ(crypt.status, 404) << crypt.body.constData();
    }
    // Dependency type 'e' marks functions that belong to an extension. Zero means that no
    // extension has any in the public schema, not just that crypt is gone from it.
    EXPECT_EQ(value(QStringLiteral("select count(*) from pg_proc p join pg_depend d on d.objid = p.oid and d.deptype = 'e' "
                                   "join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public'")),
              QStringLiteral("0"));
    // Being in another schema is not enough by itself: the role that signed-in clients run under
    // must also lack the right to execute the function.
    EXPECT_EQ(value(QStringLiteral("select has_function_privilege('authenticated', 'crypto.crypt(text, text)', 'execute')::text")),
              QStringLiteral("false"));
}

}  // namespace
}  // namespace zelmo::backend_tests
