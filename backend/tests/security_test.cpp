/*
 * Checks against a running backend what an agent, the other staff roles and an anonymous caller
 * may read and write in profiles and feature_permissions. The fixture signs in as the agent before
 * each test and keeps the token and id, which the requests then use. Direct SQL reads back what
 * the database really holds after a write. Where a refusal's code is checked, it is PostgreSQL's
 * own: 42501 for a missing privilege, 23514 for a failed check constraint.
 */
#include "backend_client.h"

#include <gtest/gtest.h>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;

namespace {

class SecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            // The skip returns from SetUp and keeps the test body from running, so nothing below
            // needs a backend that is not there.
            GTEST_SKIP() << "backend not running";
        }
        const Json session = client.signIn("agent");
        agent = QByteArray::fromStdString(session["access_token"].get<std::string>());
        agentId = QString::fromStdString(session["user"]["id"].get<std::string>());
    }
    BackendClient client;
    QByteArray agent;
    QString agentId;
};

TEST_F(SecurityTest, AgentChangesOnlyOwnName) {
    const QString own = QStringLiteral("/rest/v1/profiles?id=eq.") + agentId;
    const auto rename = client.send("PATCH", own + QStringLiteral("&select=full_name"), R"({"full_name":"Alex A."})",
                                    {{"Prefer", "return=representation"}}, agent);
    EXPECT_EQ(rename.status, 200) << rename.body.constData();
    EXPECT_EQ(rename.json()[0]["full_name"], "Alex A.");

    // The last body mixes the permitted full_name with a role: one forbidden column must refuse
    // the whole update, not have the name written and the role dropped.
    for (const char* body : {R"({"role":"super_admin"})", R"({"is_active":false})", R"({"extension":"999"})",
                             R"({"full_name":"x","role":"admin"})"}) {
        const auto reply = client.send("PATCH", own, body, {}, agent);
        EXPECT_EQ(reply.status, 403) << body;
        EXPECT_EQ(reply.json()["code"], "42501");
    }
    // The stored role is read directly, so the test does not rest on the refusals' status alone.
    EXPECT_EQ(client.sql(QStringLiteral("select role from profiles where id = '%1'").arg(agentId)).value(0).value(0), "agent");

    // Presence goes through the procedure, which only touches the caller's row.
    EXPECT_EQ(client.send("POST", "/rest/v1/rpc/set_presence", R"({"p_presence":"away"})", {}, agent).status, 204);
    EXPECT_EQ(client.sql(QStringLiteral("select presence from profiles where id = '%1'").arg(agentId)).value(0).value(0), "away");
    EXPECT_EQ(client.send("POST", "/rest/v1/rpc/set_presence", R"({"p_presence":"asleep"})", {}, agent).json()["code"], "23514");
}

TEST_F(SecurityTest, AgentSeesOnlyOwnProfileRowWhole) {
    const auto rows = client.send("GET", "/rest/v1/profiles?select=id,telnyx_credential_id,sip_username", {}, {}, agent);
    ASSERT_EQ(rows.status, 200);
    // Other staff are listed by name only (see the staff-directory tests); credentials are the owner's.
    qsizetype own = 0;
    // Counting the agent's own row keeps the loop from passing on an empty list, or on one that
    // leaves the agent out.
    for (const Json& row : rows.json()) {
        if (row["id"] == agentId.toStdString()) {
            ++own;
        } else {
            EXPECT_TRUE(row["sip_username"].is_null() && row["telnyx_credential_id"].is_null()) << row.dump();
        }
    }
    EXPECT_EQ(own, 1);
    // Updating someone else's row matches nothing.
    const QString other = client.sql(QStringLiteral("select id from profiles where role = 'admin'")).value(0).value(0);
    // The answer is not looked at: an update that matches no row need not be an error, so the
    // stored name is what tells.
    client.send("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + other, R"({"full_name":"hacked"})", {}, agent);
    EXPECT_NE(client.sql(QStringLiteral("select full_name from profiles where id = '%1'").arg(other)).value(0).value(0), "hacked");
    // Anonymous callers may not read profiles at all, but can read route permissions.
    const auto anonymous = client.send("GET", "/rest/v1/profiles?select=id");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.json()["code"], "42501");
    EXPECT_EQ(client.send("GET", "/rest/v1/feature_permissions?select=role").status, 200);
}

TEST_F(SecurityTest, OnlySuperAdminsWritePermissionsAndTheServerStampsTheWriter) {
    // The null updated_by is deliberate input: the super admin's answer must hold their own id
    // instead, which shows that the server sets the column whatever the client sends.
    const QByteArray body = R"({"role":"member","route_path":"/rls-check","enabled":true,"updated_by":null})";
    for (const char* role : {"agent", "admin", "member"}) {
        const auto denied = client.send("POST", "/rest/v1/feature_permissions?on_conflict=role,route_path", body,
                                        {{"Prefer", "resolution=merge-duplicates"}}, client.token(role));
        EXPECT_EQ(denied.status, 403) << role;
        EXPECT_EQ(denied.json()["code"], "42501");
    }
    EXPECT_EQ(client.send("POST", "/rest/v1/feature_permissions", body).status, 401);  // anonymous
    const Json admin = client.signIn("super_admin");
    // The row is left in place after the test, so a later run meets it again; merge-duplicates
    // turns that insert into an update instead of a conflict.
    const auto allowed = client.send("POST", "/rest/v1/feature_permissions?on_conflict=role,route_path&select=updated_by", body,
                                     {{"Prefer", "resolution=merge-duplicates,return=representation"}},
                                     QByteArray::fromStdString(admin["access_token"].get<std::string>()));
    ASSERT_LT(allowed.status, 300) << allowed.body.constData();
    EXPECT_EQ(allowed.json()[0]["updated_by"], admin["user"]["id"]);
}

}  // namespace
