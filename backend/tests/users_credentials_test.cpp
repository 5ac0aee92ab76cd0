// "provision-sip-credential" against the running backend and the telephony stand-in: credentials
// made on the settings' connection, replaced, revoked, and a provider that fails or stalls.
#include "users_backend.h"

#include <gtest/gtest.h>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::UsersBackend;

namespace {

class UserCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_PROVIDER_URL")) {
            GTEST_SKIP() << "backend or telephony stand-in not running";
        }
        // Construction points the settings at the test connection and must come first, since
        // createAgent goes through this object.
        users.emplace();
        id = users->createAgent();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty id.
        ASSERT_FALSE(id.isEmpty());
    }

    static std::string error(const Reply& reply) { return reply.json().value("error", std::string()); }
    // Reads the profile afresh at each call, so it shows the present state and not a remembered
    // one. A null column gives an empty string, which the tests compare with "" to mean that there
    // is no credential.
    std::string credentialId() { return users->profile(id).value("telnyx_credential_id", Json()).is_string()
                                            ? users->profile(id)["telnyx_credential_id"].get<std::string>()
                                            : std::string(); }
    int mint(const std::string& credential) {
        return users->provider("POST", QStringLiteral("/v2/telephony_credentials/%1/token").arg(QString::fromStdString(credential)),
                               Json::object()).status;
    }

    std::optional<UsersBackend> users;
    QString id;
};

TEST_F(UserCredentialsTest, ProvisioningMakesACredentialOnTheConnectionAndReprovisioningReplacesIt) {
    const Reply first = users->credential("provision", id);
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const Json reply = first.json();
    const std::string firstId = reply["telnyx_credential_id"].get<std::string>();
    // The two fields are telnyx_credential_id and sip_username. Counting them catches any further
    // field, whatever its name.
    EXPECT_EQ(reply.size(), 2u);  // no SIP password travels on
    const Json profile = users->profile(id);
    EXPECT_EQ(profile["telnyx_credential_id"], firstId);
    EXPECT_EQ(profile["sip_username"], reply["sip_username"]);
    const Json atProvider = users->providerCredentials()[firstId];
    EXPECT_EQ(atProvider["connection_id"], UsersBackend::kConnection);
    EXPECT_EQ(atProvider["sip_username"], reply["sip_username"]);
    EXPECT_EQ(mint(firstId), 201);

    const Reply second = users->credential("provision", id);
    ASSERT_EQ(second.status, 200);
    const std::string secondId = second.json()["telnyx_credential_id"].get<std::string>();
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(credentialId(), secondId);
    const Json credentials = users->providerCredentials();
    // The old credential must be gone at the provider too, and not merely unnamed by the profile,
    // or each new provisioning would leave one more usable credential behind.
    EXPECT_FALSE(credentials.contains(firstId));
    EXPECT_TRUE(credentials.contains(secondId));
    EXPECT_EQ(mint(firstId), 404);

    ASSERT_EQ(users->credential("revoke", id).status, 200);
    EXPECT_TRUE(users->profile(id)["sip_username"].is_null());
    EXPECT_EQ(credentialId(), "");
    EXPECT_FALSE(users->providerCredentials().contains(secondId));
    const auto actions = users->sql(QStringLiteral("select action, coalesce(new_value::text, '') from audit_logs "
                                                   "where entity_id = '%1' order by created_at, id").arg(id));
    // The four entries are the account's creation, two provisionings and the revocation, at
    // indexes 0 to 3. Replacing a credential therefore adds one provisioning entry and no separate
    // one for the deletion.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[1][0], QStringLiteral("provision_sip_credential"));
    EXPECT_EQ(actions[3][0], QStringLiteral("revoke_sip_credential"));
    for (const QStringList& row : actions) {
        EXPECT_FALSE(row[1].contains(QStringLiteral("password")));
    }
}

TEST_F(UserCredentialsTest, ACredentialGoneAtTheProviderStillLetsTheAccountBeReprovisioned) {
    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string old = credentialId();
    ASSERT_EQ(users->provider("DELETE", QStringLiteral("/v2/telephony_credentials/%1").arg(QString::fromStdString(old))).status, 200);
    const Reply again = users->credential("provision", id);
    EXPECT_EQ(again.status, 200);
    EXPECT_NE(credentialId(), old);
}

TEST_F(UserCredentialsTest, AFailingOrSilentProviderAnswers502AndTheProfileNamesNothingItLacks) {
    const std::string notResponding = "The telephony provider is not responding. Try again shortly.";
    // The path without an id is the one for creating credentials. The script covers one request,
    // which the provisioning below uses up, so the next one succeeds.
    users->scriptFailure(QStringLiteral("/v2/telephony_credentials"), {{"status", 500}});
    const Reply refused = users->credential("provision", id);
    EXPECT_EQ(refused.status, 502);
    EXPECT_EQ(error(refused), notResponding);
    EXPECT_EQ(credentialId(), "");

    // The old credential is deleted, then the new one never comes: the profile is left without one.
    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string old = credentialId();
    // A delay of 11 seconds is longer than the backend waits. Only creation is scripted, so
    // deletion of the old credential is answered at once and has already happened when the new one
    // stalls.
    users->scriptFailure(QStringLiteral("/v2/telephony_credentials"), {{"delay_ms", 11000}});
    const Reply stalled = users->credential("provision", id);
    EXPECT_EQ(stalled.status, 502);
    EXPECT_EQ(error(stalled), notResponding);
    EXPECT_EQ(credentialId(), "");
    EXPECT_FALSE(users->providerCredentials().contains(old));

    // Deactivation needs the provider to let go of the credential first, and changes nothing otherwise.
    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string kept = credentialId();
    // With the id in the path the script hits the deletion of this one credential, which is the
    // step deactivation depends on.
    users->scriptFailure(QStringLiteral("/v2/telephony_credentials/%1").arg(QString::fromStdString(kept)), {{"status", 500}});
    const Reply deactivation = users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", false}});
    EXPECT_EQ(deactivation.status, 502);
    // The account stays wholly as it was: active, with its credential on the profile and at the
    // provider. Deactivation can then simply be tried again.
    EXPECT_EQ(users->profile(id)["is_active"], true);
    EXPECT_EQ(credentialId(), kept);
    EXPECT_TRUE(users->providerCredentials().contains(kept));
}

// A provider that deletes the credential but answers after the gateway's limit has still deleted it:
// the deactivation goes through and the profile names no credential.
TEST_F(UserCredentialsTest, ADeletionAnsweredTooLateStillDeactivatesTheAccount) {
    ASSERT_EQ(users->credential("provision", id).status, 200);
    const std::string kept = credentialId();
    users->scriptFailure(QStringLiteral("/v2/telephony_credentials/%1").arg(QString::fromStdString(kept)),
                         {{"delay_ms", 11000}, {"apply_late", true}});
    const Reply deactivation = users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", false}});
    EXPECT_EQ(deactivation.status, 200) << deactivation.body.constData();
    EXPECT_EQ(users->profile(id)["is_active"], false);
    EXPECT_EQ(credentialId(), "");
    EXPECT_FALSE(users->providerCredentials().contains(kept));
}

TEST_F(UserCredentialsTest, ProvisioningNeedsAConnectionAndAnActiveAccount) {
    // A single space rather than null or an empty string, so the refusal also shows that a blank
    // connection counts as not set.
    users->sql(QStringLiteral("update telnyx_settings set connection_id = ' '"));
    const Reply noConnection = users->credential("provision", id);
    // Put back straight after the request, so that the refusals further down can only be due to
    // the account and not to a missing connection.
    users->sql(QStringLiteral("update telnyx_settings set connection_id = '%1'").arg(QLatin1String(UsersBackend::kConnection)));
    EXPECT_EQ(noConnection.status, 409);
    EXPECT_EQ(error(noConnection), "Set the Credential Connection ID in Telnyx Settings first.");

    ASSERT_EQ(users->manage({{"action", "set_active"}, {"user_id", id.toStdString()}, {"is_active", false}}).status, 200);
    // Revoking is refused as well as provisioning, so an inactive account cannot be changed
    // through either action.
    for (const char* action : {"provision", "revoke"}) {
        const Reply inactive = users->credential(action, id);
        EXPECT_EQ(inactive.status, 409);
        EXPECT_EQ(error(inactive), "That account is inactive.");
    }
    // A well-formed UUID that belongs to no user, which gives 404 where the inactive account gives
    // 409.
    const Reply unknown = users->credential("provision", QStringLiteral("00000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(error(unknown), "That user no longer exists.");
}

}  // namespace
