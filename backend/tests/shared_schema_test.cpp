/*
 * Checks the backend's shared tables against a running server, from the point of view of four
 * signed-in roles. The fixture signs each role in and keeps its token and user id. A test then
 * writes over REST as one role, repeats the same read with other tokens and compares the answers,
 * going to plain SQL for setup, for reading stored values directly and for cleaning up. Rows land
 * in a real database, so tests give them random names and filter by those names, and each test
 * ends by deleting what it added.
 */
#include "backend_client.h"
#include "fixture_gateway.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <map>
#include <string>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;

namespace {

// GoogleTest builds a fresh fixture object for each test, so the sign-ins are repeated and no
// token or id carries over from one test to the next.
class SharedSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so without a backend
        // no sign-in is tried and the empty maps are not used.
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        // These strings are both the sign-in names and the map keys. A role missing here would
        // still be found through operator[], but as an empty token and id.
        for (const char* role : {"super_admin", "admin", "agent", "member"}) {
            const Json session = client.signIn(QString::fromLatin1(role));
            tokens[role] = QByteArray::fromStdString(session["access_token"].get<std::string>());
            ids[role] = QString::fromStdString(session["user"]["id"].get<std::string>());
        }
    }
    // A random 32-bit suffix, as in schema_test_123456, lets a test find its own audit rows by
    // action alone, even beside rows left from another run.
    static QString uniqueAction() {
        return QStringLiteral("schema_test_%1").arg(QRandomGenerator::global()->generate());
    }
    // The upper bound is exclusive, so the random part runs from 2000000 to 9999998. It has seven
    // digits in every case, which keeps the whole number at +1 and ten digits without padding.
    static QString randomNumber() {
        return QStringLiteral("+1646%1").arg(QRandomGenerator::global()->bounded(2000000, 9999999));
    }
    // The id as std::string, the type needed for JSON bodies and for the maps keyed by ids read
    // from JSON.
    std::string id(const char* role) { return ids[role].toStdString(); }

    BackendClient client;
    std::map<std::string, QByteArray> tokens;
    std::map<std::string, QString> ids;
};

// Staff see one another's names; members, who are customers, see no staff at all.
TEST_F(SharedSchemaTest, StaffNamesAreSharedAmongStaffAndPrivateColumnsStayWithOwnerAndAdmins) {
    const QString admin = ids["admin"];
    // Null is read as an empty string here and turned back into null by nullif at the end, so the
    // admin's row gets back the value it had.
    const QString before = client.sql(QStringLiteral("select coalesce(contact_number, '') from profiles where id = '%1'").arg(admin)).value(0).value(0);
    // With a number surely stored, a null contact_number in a reply below can only mean that the
    // column was hidden, not that it was empty.
    client.sql(QStringLiteral("update profiles set contact_number = '+15550001111' where id = '%1'").arg(admin));
    // The super admin's permission write stamps them as its author, which everyone can read.
    const QString route = QStringLiteral("/staff-names-%1").arg(QRandomGenerator::global()->generate());
    const QByteArray permission = QByteArray::fromStdString(Json{{"role", "member"}, {"route_path", route.toStdString()}}.dump());
    ASSERT_EQ(client.send("POST", "/rest/v1/feature_permissions", permission, {}, tokens["super_admin"]).status, 201);

    // One query serves every caller, so differences between the replies come from the token alone.
    const QString columns = QStringLiteral("/rest/v1/profiles?select=id,full_name,role,email,contact_number&order=id");
    for (const char* role : {"super_admin", "admin", "agent", "member"}) {
        // Wrapping in std::string compares the text; comparing two const char* would compare
        // addresses.
        const bool seesAll = std::string(role) == "super_admin" || std::string(role) == "admin";
        const bool member = std::string(role) == "member";
        const auto rows = client.send("GET", columns, {}, {}, tokens[role]);
        ASSERT_EQ(rows.status, 200) << role << rows.body.constData();
        // Indexed by id because the table may hold profiles besides the four signed-in ones, so
        // positions in the reply mean nothing.
        std::map<std::string, Json> byId;
        for (const Json& row : rows.json()) {
            byId[row["id"].get<std::string>()] = row;
        }
        // The member's own row is left out of this list because it follows another rule, checked
        // after the loop.
        for (const char* other : {"super_admin", "admin", "agent"}) {
            if (member) {
                EXPECT_FALSE(byId.count(id(other))) << "a member sees " << other;
                continue;
            }
            // This must stop the test before the lookup below, since operator[] on a missing id
            // would insert a null entry and the column checks would run on that.
            ASSERT_TRUE(byId.count(id(other))) << role << " does not see " << other;
            const Json& row = byId[id(other)];
            EXPECT_FALSE(row["full_name"].is_null()) << role << " " << other;
            EXPECT_EQ(row["role"], other);
            const bool own = std::string(role) == other;
            // Null is expected exactly when the reader is neither the owner nor an admin. An agent
            // reading the admin gets null, since own and seesAll are both false; reading its own
            // row it gets the address, since own is true.
            EXPECT_EQ(row["email"].is_null(), !(own || seesAll)) << role << " reading " << other;
        }
        // Members are skipped because the admin's row is absent for them, and the lookup would
        // yield a null that passes without proving anything.
        if (!member) {
            EXPECT_EQ(byId[id("admin")]["contact_number"].is_null(), !seesAll) << role;
        }
        // Members are not staff: only admins and the member itself see the member's row.
        EXPECT_EQ(byId.count(id("member")) == 1, seesAll || std::string(role) == "member") << role;

        // The same rule through an embed, and a filter on a hidden column finds nothing to probe.
        const auto embedded = client.send(
            "GET", QStringLiteral("/rest/v1/feature_permissions?select=route_path,profiles(full_name,email)&route_path=eq.") + route,
            {}, {}, tokens[role]);
        ASSERT_EQ(embedded.status, 200) << role << embedded.body.constData();
        const Json permissions = embedded.json();
        // The route is random, so one row is expected, and the index on the next line relies on
        // it.
        ASSERT_EQ(permissions.size(), 1u);
        const Json& author = permissions[0]["profiles"];
        // Treats a missing profile, a missing key and a null value alike as not visible. For an
        // agent the author object is there with a name but no e-mail, so full_name gives true and
        // email false.
        const auto field = [&](const char* key) { return author.is_object() && author.contains(key) && !author[key].is_null(); };
        EXPECT_EQ(field("full_name"), !member) << role;
        // The author is the super admin, so no reader without full sight is the owner here, and
        // the rule needs no exception for one's own row.
        EXPECT_EQ(field("email"), seesAll) << role;
        // Only the id is selected, yet a match would still confirm the admin's e-mail. The agent
        // can see that row but must get no hit, so the filter has to work on the hidden value and
        // not on the stored one.
        const auto probe = client.send("GET", QStringLiteral("/rest/v1/profiles?select=id&email=eq.") + client.email("admin"),
                                       {}, {{"Prefer", "count=exact"}}, tokens[role]);
        EXPECT_EQ(probe.json().size(), seesAll ? 1u : 0u) << role;
    }
    // The service role reads every row whole.
    const auto service = client.send("GET", columns, {}, {}, client.serviceKey);
    ASSERT_EQ(service.status, 200) << service.body.constData();
    for (const Json& row : service.json()) {
        EXPECT_FALSE(row["email"].is_null()) << row.dump();
    }
    // Writes still follow the table's own rules: another user's row is not the agent's to change.
    client.send("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + admin, R"({"full_name":"renamed"})", {}, tokens["agent"]);
    // The stored name is checked instead of the reply, because an update that matches no permitted
    // row can still be answered as a success.
    EXPECT_NE(client.sql(QStringLiteral("select full_name from profiles where id = '%1'").arg(admin)).value(0).value(0), "renamed");

    client.sql(QStringLiteral("delete from feature_permissions where route_path = '%1'").arg(route));
    client.sql(QStringLiteral("update profiles set contact_number = nullif('%1', '') where id = '%2'").arg(before, admin));
}

// The entry is written in one transaction because both the role and the claims are set locally:
// they hold for the write_audit call and end at commit, leaving the connection as it was. The call
// passes no user, so the agent can only have come from the sub claim.
TEST_F(SharedSchemaTest, AuditLogIsWrittenByTheServerAndReadBySuperAdminsOnly) {
    const QString action = uniqueAction();
    // As a procedure running for the agent would: the actor comes from the request's identity.
    client.sql(QStringLiteral("begin; set local role authenticated;"
                              "select set_config('request.jwt.claims', '{\"sub\":\"%1\",\"role\":\"authenticated\"}', true);"
                              "select internal.write_audit('%2', 'user', 'e-1', '{\"a\":1}', '{\"a\":2}'); commit;")
                   .arg(ids["agent"], action));
    const QString path = QStringLiteral("/rest/v1/audit_logs?select=action,entity_id,old_value,new_value,user:profiles(full_name,email)&action=eq.") + action;
    const auto read = client.send("GET", path, {}, {}, tokens["super_admin"]);
    ASSERT_EQ(read.status, 200) << read.body.constData();
    ASSERT_EQ(read.json().size(), 1u);
    // The embedded profile is reached through the entry's user, so the agent's e-mail here shows
    // which actor was recorded.
    EXPECT_EQ(read.json()[0]["user"]["email"], client.email("agent").toStdString());
    EXPECT_EQ(read.json()[0]["new_value"], Json({{"a", 2}}));
    for (const char* role : {"admin", "agent", "member"}) {
        const auto hidden = client.send("GET", path, {}, {}, tokens[role]);
        // Reading is filtered, not refused: other roles get 200 and an empty list, while the
        // writes below are answered with 403.
        EXPECT_EQ(hidden.status, 200) << role;
        EXPECT_TRUE(hidden.json().empty()) << role;
    }
    // Nobody writes the table over REST, not even super admins.
    const QByteArray forged = QByteArray::fromStdString(
        Json{{"action", action.toStdString()}, {"entity_type", "user"}, {"user_id", id("admin")}}.dump());
    // One role that can read the log and one that cannot, to show that the right to read brings no
    // right to write.
    for (const char* role : {"super_admin", "agent"}) {
        EXPECT_EQ(client.send("POST", "/rest/v1/audit_logs", forged, {}, tokens[role]).status, 403) << role;
        EXPECT_EQ(client.send("DELETE", QStringLiteral("/rest/v1/audit_logs?action=eq.") + action, {}, {}, tokens[role]).status, 403) << role;
    }
    // A count of one covers both attempts: zero would mean a delete got through, two or more that
    // a forged entry was added.
    EXPECT_EQ(client.sql(QStringLiteral("select count(*) from audit_logs where action = '%1'").arg(action)).value(0).value(0), "1");
    client.sql(QStringLiteral("delete from audit_logs where action = '%1'").arg(action));
}

// The temporary function wraps write_audit so that it can be called over REST, where a real
// request supplies the address and the user agent. The inner block ends the gateway's life before
// the function is dropped.
TEST_F(SharedSchemaTest, AuditEntriesTakeAddressAndAgentFromTheRequest) {
    client.sql(QStringLiteral(
        "create or replace function public.schema_test_audit(p_action text) returns uuid language sql "
        "as $$ select internal.write_audit(p_action, 'test') $$;"
        "grant execute on function public.schema_test_audit(text) to authenticated"));
    {
        FixtureGateway gateway(client);
        ASSERT_TRUE(gateway.running());
        const QByteArray agent = gateway.client.token(QStringLiteral("agent"));
        const QString action = uniqueAction();
        // The caller cannot name someone else as the actor: there is no such argument.
        const auto forged = gateway.client.send("POST", "/rest/v1/rpc/schema_test_audit",
                                                QByteArray::fromStdString(Json{{"p_action", action.toStdString()}, {"user_id", id("admin")}}.dump()),
                                                {}, agent);
        // The extra user_id key fits no function of that name, so the call is answered as not
        // found instead of running with the key ignored.
        EXPECT_EQ(forged.status, 404);
        const auto written = gateway.client.send("POST", "/rest/v1/rpc/schema_test_audit",
                                                 QByteArray::fromStdString(Json{{"p_action", action.toStdString()}}.dump()),
                                                 {{"User-Agent", "schema-test/1.0"}}, agent);
        EXPECT_EQ(written.status, 200) << written.body.constData();
        // host() gives the address as text without a netmask. The values below are read by
        // position, in the order of this select.
        const QStringList row = client.sql(QStringLiteral("select user_id, host(ip_address), user_agent from audit_logs where action = '%1'").arg(action)).value(0);
        EXPECT_EQ(row.value(0), ids["agent"]);
        // Only the ending is compared, since a dual-stack socket may report the IPv4 loopback as
        // ::ffff:127.0.0.1.
        EXPECT_TRUE(row.value(1).endsWith(QLatin1String("127.0.0.1"))) << row.value(1).toStdString();
        EXPECT_EQ(row.value(2), "schema-test/1.0");
        client.sql(QStringLiteral("delete from audit_logs where action = '%1'").arg(action));
    }
    client.sql(QStringLiteral("drop function public.schema_test_audit(text)"));
}

// The link is stored twice, as assigned_user_id on the number and assigned_number_id on the
// profile. Each step below patches one side over REST and reads the other by SQL, and each starts
// from the state the step before it left.
TEST_F(SharedSchemaTest, NumberHolderAndProfileNumberStayInStep) {
    // Two users of this test's own, so numbers other tests or the seed give out do not interfere.
    const auto makeUser = [&] {
        const QString email = QStringLiteral("holder-%1@schema-test.local").arg(QRandomGenerator::global()->generate());
        // One statement adds the sign-in user and then a profile under the id it returned. The
        // e-mail fills both places marked %1.
        return client.sql(QStringLiteral("with u as (insert into auth.users (email, encrypted_password) values ('%1', 'x') returning id) "
                                         "insert into profiles (id, full_name, email, role) select id, 'Holder', '%1', 'agent' from u "
                                         "returning id").arg(email)).value(0).value(0);
    };
    const QString ann = makeUser();
    const QString bob = makeUser();
    const auto create = [&] {
        // Only the number is sent, so the status, SMS support and caller name checked below are
        // defaults. The Prefer header is needed to get the new row, and with it the id, in the
        // reply.
        const auto reply = client.send("POST", "/rest/v1/phone_numbers?select=id,status,supports_sms,caller_id_name",
                                       QByteArray::fromStdString(Json{{"phone_number", randomNumber().toStdString()}}.dump()),
                                       {{"Prefer", "return=representation"}}, tokens["super_admin"]);
        // EXPECT is used because ASSERT returns without a value and would not compile in a lambda
        // that returns a QString.
        EXPECT_EQ(reply.status, 201) << reply.body.constData();
        EXPECT_EQ(reply.json()[0]["status"], "active");
        EXPECT_EQ(reply.json()[0]["supports_sms"], true);
        EXPECT_TRUE(reply.json()[0]["caller_id_name"].is_null());
        return QString::fromStdString(reply.json()[0]["id"].get<std::string>());
    };
    const QString first = create();
    const QString second = create();
    const auto patch = [&](const QString& table, const QString& rowId, const Json& body) {
        return client.send("PATCH", QStringLiteral("/rest/v1/%1?id=eq.%2").arg(table, rowId), QByteArray::fromStdString(body.dump()), {},
                           tokens["super_admin"]);
    };
    // An unassigned profile reads as an empty string, so it can be compared with "" below;
    // holderOf does the same for the number's side.
    const auto numberOf = [&](const QString& user) {
        return client.sql(QStringLiteral("select coalesce(assigned_number_id::text, '') from profiles where id = '%1'").arg(user)).value(0).value(0);
    };
    const auto holderOf = [&](const QString& number) {
        return client.sql(QStringLiteral("select coalesce(assigned_user_id::text, '') from phone_numbers where id = '%1'").arg(number)).value(0).value(0);
    };

    ASSERT_EQ(patch("phone_numbers", first, {{"assigned_user_id", ann.toStdString()}}).status, 204);
    EXPECT_EQ(numberOf(ann), first);
    // From the profile's side: the earlier number is freed.
    ASSERT_EQ(patch("profiles", ann, {{"assigned_number_id", second.toStdString()}}).status, 204);
    EXPECT_EQ(holderOf(first), "");
    EXPECT_EQ(holderOf(second), ann);
    // Giving Ann another number straight on the number moves her previous one off her.
    ASSERT_EQ(patch("phone_numbers", first, {{"assigned_user_id", ann.toStdString()}}).status, 204);
    // Ann held the second number until this patch gave her the first, so the second must now be
    // free although the request did not mention it.
    EXPECT_EQ(holderOf(second), "");
    EXPECT_EQ(numberOf(ann), first);
    // Puts Ann back on the second number, so that the next patch has a holder to take it from.
    ASSERT_EQ(patch("profiles", ann, {{"assigned_number_id", second.toStdString()}}).status, 204);
    // Moving a number to someone else takes it off its previous holder, from either side.
    ASSERT_EQ(patch("phone_numbers", second, {{"assigned_user_id", bob.toStdString()}}).status, 204);
    EXPECT_EQ(numberOf(ann), "");
    EXPECT_EQ(numberOf(bob), second);
    ASSERT_EQ(patch("profiles", ann, {{"assigned_number_id", second.toStdString()}}).status, 204);
    EXPECT_EQ(holderOf(second), ann);
    // The profile's side does the same as the number's: Ann's patch took the second number, so
    // Bob's profile must be emptied too.
    EXPECT_EQ(numberOf(bob), "");
    ASSERT_EQ(client.send("DELETE", QStringLiteral("/rest/v1/phone_numbers?id=eq.") + second, {}, {}, tokens["super_admin"]).status, 204);
    // Ann held the second number when it was deleted, so her profile must not go on pointing to
    // it.
    EXPECT_EQ(numberOf(ann), "");
    client.send("DELETE", QStringLiteral("/rest/v1/phone_numbers?id=eq.") + first, {}, {}, tokens["super_admin"]);
    client.sql(QStringLiteral("delete from auth.users where id in ('%1', '%2')").arg(ann, bob));
}

}  // namespace
