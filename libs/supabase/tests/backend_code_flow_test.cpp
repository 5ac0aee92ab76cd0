#include "supabase/errors.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

// Links back to the application: the backend keeps the challenge the link request carried and trades
// the link's code for a session only against the verifier this client kept.
class BackendCodeFlowTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        email = BackendDatabase::createAccount(QStringLiteral("Passw0rd-%1").arg(uniqueTag()), QStringLiteral("Link User"),
                                               QStringLiteral("agent"));
        userId = BackendDatabase::query("select id from auth.users where email = $1", {email}).value(0).value(0);
    }

    std::unique_ptr<SupabaseClient> linkClient() const {
        ClientOptions options;
        options.sessionStore = std::make_shared<MemorySessionStore>();
        options.links = {.flow = AuthFlow::Pkce};
        return std::make_unique<SupabaseClient>(QUrl(m_url), m_key, options);
    }

    // Asks for a link as a sign-in e-mail would, and gives the code the backend puts into it.
    QString askForLink(SupabaseClient& client) const {
        const Json fields = await(client.auth().linkFlowFields());
        return BackendDatabase::query("select auth.create_flow_state($1::uuid, $2, $3)",
                                      {userId, QString::fromStdString(fields["code_challenge"].get<std::string>()),
                                       QString::fromStdString(fields["code_challenge_method"].get<std::string>())})
            .value(0)
            .value(0);
    }

    static std::optional<QString> refusal(SupabaseClient& client, const QString& code) {
        try {
            await(client.auth().exchangeCodeForSession(code));
        } catch (const AuthError& e) {
            return e.code().value_or(QStringLiteral("?")) + QLatin1Char(' ') + QString::number(e.httpStatus());
        }
        return std::nullopt;
    }

    QString email;
    QString userId;
};

TEST_F(BackendCodeFlowTest, TheLinkSignsInOnceAndActsAsItsUser) {
    auto client = linkClient();
    const QString code = askForLink(*client);
    ASSERT_FALSE(code.isEmpty());

    EXPECT_TRUE(await(client->auth().sessionFromLink(QUrl(QStringLiteral("zelmo://login-callback?code=") + code))));
    EXPECT_EQ(client->auth().currentUserId(), userId);
    EXPECT_EQ(await(client->from("profiles").select("id").eq("id", userId).single())["id"], userId.toStdString());
    EXPECT_EQ(BackendDatabase::query("select count(*) from auth.flow_state where user_id = $1::uuid", {userId})[0][0], "0");

    // The same code a second time, even with a verifier kept for it, is gone.
    auto again = linkClient();
    askForLink(*again);
    EXPECT_EQ(refusal(*again, code), QStringLiteral("flow_state_not_found 404"));
}

TEST_F(BackendCodeFlowTest, AWrongVerifierOrAStaleCodeIsRefusedAndSpendsTheCode) {
    const struct {
        const char* what;
        bool ownVerifier;
        const char* age;
        const char* refused;
    } cases[] = {
        {"someone else's verifier", false, "0 minutes", "bad_code_verifier 403"},
        {"six minutes old", true, "6 minutes", "flow_state_expired 400"},
    };
    for (const auto& c : cases) {
        auto asking = linkClient();
        const QString code = askForLink(*asking);
        BackendDatabase::query("update auth.flow_state set created_at = now() - $1::interval where user_id = $2::uuid",
                               {QString::fromLatin1(c.age), userId});
        auto trying = c.ownVerifier ? std::move(asking) : linkClient();
        if (!c.ownVerifier) {
            askForLink(*trying);  // a verifier of its own, for a link of its own
        }
        EXPECT_EQ(refusal(*trying, code), QString::fromLatin1(c.refused)) << c.what;
        EXPECT_FALSE(trying->auth().currentSession()) << c.what;
        const QString left = c.ownVerifier ? QStringLiteral("0") : QStringLiteral("1");  // only the second link's
        EXPECT_EQ(BackendDatabase::query("select count(*) from auth.flow_state where user_id = $1::uuid", {userId})[0][0], left)
            << c.what;
        BackendDatabase::query("delete from auth.flow_state where user_id = $1::uuid", {userId});
    }

    auto client = linkClient();
    const QString code = askForLink(*client);
    ASSERT_EQ(refusal(*client, code + QStringLiteral("0")), QStringLiteral("flow_state_not_found 404"));
}

TEST_F(BackendCodeFlowTest, ADeactivatedAccountIsNotSignedInByALinkSentBefore) {
    auto client = linkClient();
    const QString code = askForLink(*client);
    BackendDatabase::query("update public.profiles set is_active = false where id = $1::uuid", {userId});
    EXPECT_EQ(refusal(*client, code), QStringLiteral("user_banned 400"));
    EXPECT_FALSE(client->auth().currentSession());
}

}  // namespace
}  // namespace zelmo::supabase
