#include "supabase/memory_session_store.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "supabase/errors.h"

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;

class BackendAuthTest : public zelmo::testing::BackendTest {};

TEST_F(BackendAuthTest, SignInRefreshAndSignOut) {
    auto client = newClient();
    std::vector<AuthChangeEvent> events;
    Subscription subscription = client->auth().onAuthStateChange([&](const AuthState& s) { events.push_back(s.event); });
    const zelmo::testing::Account agent = account("agent");

    const Session first = await(client->auth().signInWithPassword(agent.email, agent.password));
    ASSERT_FALSE(first.userId().isEmpty());
    EXPECT_GT(first.expiresAt, QDateTime::currentSecsSinceEpoch());
    const Json me = await(client->from("profiles").select("id, role").eq("id", first.userId()).single());
    EXPECT_EQ(me["role"], "agent");

    // Refresh tokens rotate; the access token may come out identical within the same second.
    const Session second = await(client->auth().refreshSession());
    EXPECT_TRUE(second.refreshToken != first.refreshToken);
    EXPECT_GE(second.expiresAt, first.expiresAt);
    EXPECT_EQ(await(client->from("profiles").select("id").eq("id", first.userId()).single())["id"],
              first.userId().toStdString());

    await(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_EQ(events, (std::vector{AuthChangeEvent::InitialSession, AuthChangeEvent::SignedIn,
                                   AuthChangeEvent::TokenRefreshed, AuthChangeEvent::SignedOut}));
}

TEST_F(BackendAuthTest, WrongPasswordIsAnAuthError) {
    auto client = newClient();
    try {
        await(client->auth().signInWithPassword(account("agent").email, "not-the-password"));
        FAIL() << "signed in with a wrong password";
    } catch (const AuthError& e) {
        EXPECT_EQ(e.message(), "Invalid login credentials");
        EXPECT_EQ(e.code(), "invalid_credentials");
        EXPECT_EQ(e.httpStatus(), 400);
    }
    EXPECT_FALSE(client->auth().currentSession().has_value());
}

TEST_F(BackendAuthTest, RejectedAccessTokenIsRefreshedAndTheRequestRetried) {
    // A restored session whose access token the server refuses but whose refresh token is good.
    auto donor = signedIn("member");
    Session broken = *donor->auth().currentSession();
    const QString userId = broken.userId();
    broken.accessToken = QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ4In0.bad-signature");
    broken.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    auto store = std::make_shared<MemorySessionStore>(QByteArray::fromStdString(broken.toJson().dump()));
    donor.reset();  // the donor must not use the refresh token again

    auto client = newClient(store);
    const Json row = await(client->from("profiles").select("id").eq("id", userId).single());
    EXPECT_EQ(row["id"], userId.toStdString());
    EXPECT_TRUE(client->auth().currentSession()->accessToken != broken.accessToken);
    EXPECT_TRUE(client->auth().currentSession()->refreshToken != broken.refreshToken);
}

TEST_F(BackendAuthTest, UpdateUserChangesMetadata) {
    auto client = signedIn("member");
    const QString tag = uniqueTag();
    const Json user = await(client->auth().updateUser({{"data", {{"test_tag", tag.toStdString()}}}}));
    EXPECT_EQ(user["user_metadata"]["test_tag"], tag.toStdString());
    EXPECT_EQ(client->auth().currentUser()["user_metadata"]["test_tag"], tag.toStdString());
}

}  // namespace
}  // namespace zelmo::supabase
