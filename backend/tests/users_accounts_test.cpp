// "create-user" against the running backend: accounts made, changed, cut off and deleted by a super
// admin, the refusals people read, and the audit trail each action leaves.
#include "users_backend.h"

#include <gtest/gtest.h>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::UsersBackend;

namespace {

// Each test runs against its own UsersBackend. The fixture object is destroyed after its test,
// which runs the UsersBackend destructor and so puts the settings row back even when an assertion
// failed.
class UserAccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both services are needed, and a variable set to an empty string counts as unset.
        // GTEST_SKIP returns from SetUp, so neither the emplace below nor the test body runs.
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_PROVIDER_URL")) {
            GTEST_SKIP() << "backend or telephony stand-in not running";
        }
        users.emplace();
    }

    // A reply without an "error" field gives an empty string, so a request that wrongly succeeds
    // fails the text comparison instead of throwing.
    static std::string error(const Reply& reply) { return reply.json().value("error", std::string()); }
    // Builds a whole update form from the profile as stored now, then lays `changes` over it. For
    // example, update(self, {{"role", "admin"}}) sends the account's own name, e-mail, extension
    // and flag with only the role different, so a refusal can be put down to that one field.
    Json update(const QString& id, const Json& changes) {
        const Json profile = users->profile(id);
        Json body{{"action", "update"},          {"user_id", id.toStdString()},  {"full_name", profile["full_name"]},
                  {"email", profile["email"]},   {"role", profile["role"]},      {"extension", profile["extension"]},
                  {"is_active", profile["is_active"]}};
        body.update(changes);
        return body;
    }
    // The actions of the audit entries about `id`, oldest first, and whether any value holds `secret`.
    std::pair<QStringList, bool> audit(const QString& id, const QString& secret) {
        QStringList actions;
        bool leaked = false;
        // In SQL, joining text with null gives null, so each value is coalesced first; otherwise
        // an entry with no old value would hide its new value from the search. The id settles the
        // order of entries made at the same instant.
        for (const QStringList& row : users->sql(
                 QStringLiteral("select action, coalesce(old_value::text, '') || coalesce(new_value::text, ''), "
                                "entity_type, coalesce(user_id::text, '') from audit_logs where entity_id = '%1' "
                                "order by created_at, id").arg(id))) {
            actions << row[0];
            leaked = leaked || row[1].contains(secret);
            // These checks run for each entry, so a test that calls this helper also proves that
            // its entries concern a user and name the seeded super admin as the one who acted.
            EXPECT_EQ(row[2], QStringLiteral("user"));
            EXPECT_EQ(row[3], users->userId(QStringLiteral("super_admin")));
        }
        return {actions, leaked};
    }

    std::optional<UsersBackend> users;
};

TEST_F(UserAccountsTest, ANewAccountSignsInAndAnUpdateChangesItsSignInEmail) {
    const QString id = users->createAgent(QStringLiteral("First-pass-22"));
    ASSERT_FALSE(id.isEmpty());
    const QString email = users->emailOf(id);
    const Json profile = users->profile(id);
    EXPECT_EQ(profile["role"], "agent");
    EXPECT_EQ(profile["is_active"], true);
    EXPECT_TRUE(profile["deleted_at"].is_null());
    EXPECT_EQ(users->signIn(email, QStringLiteral("First-pass-22")).status, 200);

    const QString moved = QStringLiteral("moved-") + email;
    // The values are sent untidy on purpose: an upper-case address, a name with spaces around it
    // and an extension of blanks. The checks below expect them stored in lower case, trimmed and
    // as null.
    const Reply changed = users->manage(update(id, {{"email", moved.toUpper().toStdString()}, {"full_name", "  Renamed Person "},
                                                    {"role", "admin"}, {"extension", "   "}}));
    ASSERT_EQ(changed.status, 200) << changed.body.constData();
    const Json after = users->profile(id);
    EXPECT_EQ(after["full_name"], "Renamed Person");
    EXPECT_EQ(after["email"], moved.toStdString());
    EXPECT_EQ(after["role"], "admin");
    EXPECT_TRUE(after["extension"].is_null());
    EXPECT_EQ(users->signIn(moved, QStringLiteral("First-pass-22")).status, 200);
    // The password has not changed, so this sign-in can fail only because the old address no
    // longer leads to the account.
    EXPECT_NE(users->signIn(email, QStringLiteral("First-pass-22")).status, 200);
}

TEST_F(UserAccountsTest, DeactivationEndsSessionsAndDeletesTheCredentialReactivationOnlyTurnsTheFlag) {
    const QString password = QStringLiteral("Deactivate-me-1");
    const QString id = users->createAgent(password);
    // Deactivation must have a credential to delete, and creating an account does not make one.
    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string credential = users->profile(id)["telnyx_credential_id"].get<std::string>();
    // Presence is set by hand so that the "offline" expected later is a change made by the
    // deactivation and not the value the row already had.
    users->sql(QStringLiteral("update profiles set presence = 'available' where id = '%1'").arg(id));
    // The session is opened while the account is active. Its refresh token and its access token
    // are both tried again after the deactivation.
    const Json session = users->signIn(users->emailOf(id), password).json();
    const std::string refresh = session.value("refresh_token", std::string());
    ASSERT_FALSE(refresh.empty());
    BackendClient client;
    // Reads contacts with the same access token at each call, so a different answer comes from the
    // account's state and not from a new token. The raw body "[]" means that no row was visible.
    const auto contacts = [&] {
        return client.send("GET", QStringLiteral("/rest/v1/contacts?select=id&limit=1"), {}, {},
                           QByteArray::fromStdString(session.value("access_token", std::string()))).body.trimmed();
    };
    // Without this check the "[]" expected after deactivation would prove nothing, since the list
    // might have been empty from the start.
    ASSERT_NE(contacts(), "[]");

    ASSERT_EQ(users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", false}}).status, 200);
    const Json off = users->profile(id);
    EXPECT_EQ(off["is_active"], false);
    EXPECT_EQ(off["presence"], "offline");
    EXPECT_TRUE(off["telnyx_credential_id"].is_null());
    EXPECT_TRUE(off["sip_username"].is_null());
    EXPECT_FALSE(users->providerCredentials().contains(credential));
    EXPECT_EQ(users->provider("POST", QStringLiteral("/v2/telephony_credentials/%1/token").arg(QString::fromStdString(credential)),
                              Json::object()).status, 404);
    const Reply refreshed = client.send("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                        QByteArray::fromStdString(Json{{"refresh_token", refresh}}.dump()));
    EXPECT_NE(refreshed.status, 200);
    // With no active profile behind it, the access token still held reads none of the staff's data.
    EXPECT_EQ(contacts(), "[]");

    ASSERT_EQ(users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", true}}).status, 200);
    const Json on = users->profile(id);
    EXPECT_EQ(on["is_active"], true);
    // Reactivation does not bring the credential back, so the account has to be provisioned again
    // before it has one. The password still works because deactivation left it alone.
    EXPECT_TRUE(on["telnyx_credential_id"].is_null());
    EXPECT_EQ(users->signIn(users->emailOf(id), password).status, 200);
    // The list is compared whole, so the credential deleted during deactivation must not add an
    // entry of its own, and neither may the sign-ins.
    EXPECT_EQ(audit(id, password).first,
              (QStringList{"create_user", "provision_sip_credential", "deactivate_user", "reactivate_user"}));
}

TEST_F(UserAccountsTest, AResetReplacesThePasswordAndADeletedAccountIsGoneForGood) {
    const QString id = users->createAgent(QStringLiteral("Old-password-1"));
    const QString email = users->emailOf(id);
    ASSERT_EQ(users->manage({{"action", "reset_password"}, {"user_id", id.toStdString()}, {"password", "New-password-22"}}).status, 200);
    // Both halves matter: the old password must stop working as well as the new one start, or the
    // reset would have added a password instead of replacing it.
    EXPECT_NE(users->signIn(email, QStringLiteral("Old-password-1")).status, 200);
    EXPECT_EQ(users->signIn(email, QStringLiteral("New-password-22")).status, 200);

    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string credential = users->profile(id)["telnyx_credential_id"].get<std::string>();
    ASSERT_EQ(users->manage({{"action", "delete"}, {"user_id", id.toStdString()}}).status, 200);
    // Deletion marks the profile and keeps its row, which is why the profile can still be read
    // here and carries a deleted_at.
    const Json gone = users->profile(id);
    EXPECT_FALSE(gone["deleted_at"].is_null());
    EXPECT_EQ(gone["is_active"], false);
    EXPECT_TRUE(gone["telnyx_credential_id"].is_null());
    EXPECT_FALSE(users->providerCredentials().contains(credential));
    EXPECT_NE(users->signIn(email, QStringLiteral("New-password-22")).status, 200);
    // The two functions refuse a deleted account differently. User management treats it as missing
    // and answers 404, while provisioning reports it as inactive.
    const Reply again = users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", true}});
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(error(again), "That user no longer exists.");
    EXPECT_EQ(error(users->credential("provision", id)), "That account is inactive.");

    // "password-" occurs in both "Old-password-1" and "New-password-22", so one search covers
    // both. The action name "reset_password" has no hyphen after the word and would not match.
    const auto [actions, leaked] = audit(id, QStringLiteral("password-"));
    EXPECT_EQ(actions, (QStringList{"create_user", "reset_password", "provision_sip_credential", "delete_user"}));
    EXPECT_FALSE(leaked);
}

TEST_F(UserAccountsTest, RefusalsReadAsSentencesAndChangeNothing) {
    const QString self = users->userId(QStringLiteral("super_admin"));
    const QString other = users->createAgent();
    // Upper case makes the two taken e-mail cases also prove that addresses are compared without
    // regard to case.
    const QString takenEmail = users->emailOf(self).toUpper();
    const std::string takenExtension = users->profile(other)["extension"].get<std::string>();
    // Takes the body by value, so each case changes its own copy and `create` stays valid for the
    // next one.
    const auto with = [](Json body, const Json& changes) {
        body.update(changes);
        return body;
    };
    // Acceptable as it stands, so each case built on it is refused for the one field it replaces.
    const Json create{{"action", "create"}, {"full_name", "Someone"}, {"email", "someone-new@zelmo.test"},
                      {"password", "Long-enough-1"}, {"role", "agent"}, {"is_active", true}};
    struct Case {
        const char* what;
        Json body;
        int status;
        const char* error;
    };
    // Several cases sit just past a limit: "Seven77" has 7 characters where 8 are needed, and
    // "1234567" has 7 digits where 6 are allowed. A user id that is no UUID gets 400, while a
    // well-formed one that belongs to nobody gets 404.
    const Case cases[] = {
        {"own deactivation", {{"action", "set_active"}, {"user_id", self.toStdString()}, {"is_active", false}}, 403,
         "You cannot deactivate your own account."},
        {"own deletion", {{"action", "delete"}, {"user_id", self.toStdString()}}, 403, "You cannot delete yourself."},
        {"own role lowered", update(self, {{"role", "admin"}}), 403, "You cannot remove your own super admin access."},
        {"own flag cleared", update(self, {{"is_active", false}}), 403, "You cannot remove your own super admin access."},
        {"taken e-mail", with(create, {{"email", takenEmail.toStdString()}}), 409, "An account with that email already exists."},
        {"taken extension", with(create, {{"extension", takenExtension}}), 409, "That extension is already taken."},
        {"taken e-mail on update", update(other, {{"email", takenEmail.toStdString()}}), 409, "An account with that email already exists."},
        {"bad e-mail", with(create, {{"email", "someone@nodot"}}), 400, "Enter a valid email address"},
        {"short password", with(create, {{"password", "Seven77"}}), 400, "Use at least 8 characters"},
        {"letters in the extension", with(create, {{"extension", "12ab12ab"}}), 400, "Use 2 to 6 digits for the extension"},
        {"seven-digit extension", with(create, {{"extension", "1234567"}}), 400, "Use 2 to 6 digits for the extension"},
        {"letters in the extension on update", update(other, {{"extension", "x12"}}), 400, "Use 2 to 6 digits for the extension"},
        {"5,000-character name", with(create, {{"full_name", std::string(5000, 'N')}}), 400,
         "Use at most 120 characters for the full name"},
        {"unknown action", {{"action", "promote"}, {"user_id", other.toStdString()}}, 400, "That request is not supported."},
        {"malformed id", {{"action", "delete"}, {"user_id", "1 or 1=1"}}, 400, "That request is not supported."},
        {"unknown user", {{"action", "delete"}, {"user_id", "00000000-0000-4000-8000-000000000000"}}, 404, "That user no longer exists."},
    };
    // Counted after createAgent above, whose own audit entry is thereby part of the baseline. From
    // here on the count must not move.
    const int auditBefore = users->sql(QStringLiteral("select count(*) from audit_logs")).value(0).value(0).toInt();
    const Json selfBefore = users->profile(self);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = users->manage(c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(error(reply), c.error);
    }
    // The whole profile is compared, so a refused change to the super admin's own account may not
    // have altered any column, not only the role or the flag.
    EXPECT_EQ(users->profile(self), selfBefore);
    EXPECT_EQ(users->sql(QStringLiteral("select count(*) from audit_logs")).value(0).value(0).toInt(), auditBefore);
    // The cases with a bad password, extension or name all use this address, so a sign-in account
    // left behind by a half-finished creation would be found here.
    EXPECT_EQ(users->sql(QStringLiteral("select count(*) from auth.users where email = 'someone-new@zelmo.test'")).value(0).value(0),
              QStringLiteral("0"));
}

TEST_F(UserAccountsTest, OnlyAnActiveSuperAdminManagesUsers) {
    const QString other = users->createAgent();
    for (const char* role : {"admin", "agent"}) {
        SCOPED_TRACE(role);
        // All three requests are sent before the first reply is checked. The "nonsense" action
        // gets 403 here, though an unknown action from a super admin gets 400, so the role is
        // checked before the action.
        for (const Reply& reply : {users->manage({{"action", "delete"}, {"user_id", other.toStdString()}}, QLatin1String(role)),
                                   users->manage({{"action", "nonsense"}}, QLatin1String(role)),
                                   users->credential("provision", other, QLatin1String(role))}) {
            EXPECT_EQ(reply.status, 403);
            EXPECT_EQ(error(reply), "Only super admins can manage users.");
        }
    }
    // The status alone would not show that nothing happened; this confirms that neither role's
    // delete request marked the account.
    EXPECT_TRUE(users->profile(other)["deleted_at"].is_null());
}

}  // namespace
