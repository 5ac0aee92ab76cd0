#include "fake_transport.h"
#include "testing/await.h"

#include "supabase/errors.h"
#include "supabase/memory_session_store.h"
#include "supabase/pkce.h"
#include "supabase/supabase_client.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using test::FakeTransport;
using test::jsonReply;

constexpr auto kKey = "sb_publishable_0123456789abcdefghijklmnopqrstu";

// A fake auth server: password grant for one account, rotating refresh tokens, scripted failures.
class AuthFixture : public ::testing::Test {
protected:
    Json session(const QString& suffix, qint64 lifetime = 3600) const {
        return {{"access_token", ("access-" + suffix).toStdString()}, {"token_type", "bearer"},
                {"expires_in", lifetime}, {"expires_at", clock.now().toSecsSinceEpoch() + lifetime},
                {"refresh_token", ("refresh-" + suffix).toStdString()}, {"user", {{"id", "user-1"}, {"email", "ann@example.com"}}}};
    }

    void SetUp() override {
        transport->handler = [this](const HttpRequest& request) {
            const QString grant = request.url.query().section("grant_type=", 1);
            if (request.url.path() == "/auth/v1/token" && grant == "password") {
                const Json body = Json::parse(request.body.toStdString());
                if (body["password"] != "right") {
                    return jsonReply(400, {{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}},
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
                }
                return jsonReply(200, session(QString::number(++signIns)));
            }
            if (request.url.path() == "/auth/v1/token" && grant == "refresh_token") {
                if (!refreshFailures.empty()) {
                    const int status = refreshFailures.front();
                    refreshFailures.erase(refreshFailures.begin());
                    return jsonReply(status, {{"code", status == 400 ? "refresh_token_not_found" : "unexpected_failure"},
                                              {"message", "Invalid Refresh Token: Refresh Token Not Found"}},
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
                }
                ++refreshes;
                return jsonReply(200, session(QString("r%1").arg(refreshes)));
            }
            if (request.url.path() == "/auth/v1/token" && grant == "pkce") {
                const Json body = Json::parse(request.body.toStdString());
                if (pkceStatus != 200) {
                    return jsonReply(pkceStatus, {{"code", "bad_code_verifier"}, {"message", "code challenge does not match"}},
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
                }
                if (body["auth_code"] != "the-code" || !expectedChallenge ||
                    Pkce::challengeFor(QString::fromStdString(body["code_verifier"].get<std::string>())) != *expectedChallenge) {
                    return jsonReply(403, {{"code", "bad_code_verifier"}, {"message", "code challenge does not match"}},
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
                }
                return jsonReply(200, session("link"));
            }
            if (request.url.path() == "/auth/v1/logout") {
                return jsonReply(logoutStatus, Json::object());
            }
            if (request.url.path() == "/rest/v1/notes") {
                return jsonReply(200, Json::array());
            }
            if (request.url.path() == "/auth/v1/user") {
                Json user = {{"id", "user-1"}, {"user_metadata", Json::parse(request.body.toStdString())["data"]}};
                return jsonReply(200, user);
            }
            return jsonReply(404, Json::object());
        };
    }

    std::unique_ptr<SupabaseClient> makeClient(bool autoRefresh = false, AuthLinkOptions links = {}) {
        auto client = std::make_unique<SupabaseClient>(QUrl("https://project.example"), kKey,
                                                       ClientOptions{autoRefresh, store, &clock, transport, links});
        events = client->auth().onAuthStateChange([this](const AuthState& state) {
            seen.push_back(state.event);
            lastSession = state.session;
        });
        return client;
    }

    std::optional<QString> storedRefreshToken() const {
        if (!store->value()) {
            return std::nullopt;
        }
        return QString::fromStdString(Json::parse(store->value()->toStdString())["refresh_token"].get<std::string>());
    }

    ManualClock clock;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<MemorySessionStore> store = std::make_shared<MemorySessionStore>();
    std::vector<int> refreshFailures;
    int refreshes = 0;
    int signIns = 0;
    int logoutStatus = 204;
    int pkceStatus = 200;
    std::optional<QString> expectedChallenge;  // what the last link request carried
    Subscription events;
    std::vector<AuthChangeEvent> seen;
    std::optional<Session> lastSession;
};

TEST_F(AuthFixture, SignInPersistsAnnouncesAndReplaysToLateListeners) {
    auto client = makeClient();
    const Session session = await(client->auth().signInWithPassword("ann@example.com", "right"));
    EXPECT_EQ(session.userId(), "user-1");
    EXPECT_EQ(client->auth().currentUserId(), "user-1");
    EXPECT_EQ(storedRefreshToken(), "refresh-1");
    EXPECT_EQ(seen, (std::vector{AuthChangeEvent::InitialSession, AuthChangeEvent::SignedIn}));

    const HttpRequest request = transport->sentTo("/auth/v1/token").front();
    EXPECT_EQ(test::headerOf(request, "X-Supabase-Api-Version"), "2024-01-01");
    EXPECT_EQ(test::headerOf(request, "apikey"), kKey);

    std::optional<AuthState> replayed;
    Subscription late = client->auth().onAuthStateChange([&](const AuthState& state) { replayed = state; });
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->event, AuthChangeEvent::SignedIn);
    EXPECT_EQ(replayed->session->accessToken, "access-1");

    try {
        await(client->auth().signInWithPassword("ann@example.com", "wrong"));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.message(), "Invalid login credentials");
        EXPECT_EQ(e.code(), "invalid_credentials");
    }
}

TEST_F(AuthFixture, RefreshesOnTheTickWhenUnderTwoMinutesRemain) {
    auto client = makeClient(true);
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    // Ticks every 30 s from the start: at 3480 s 120 s are left (4 ticks), at 3510 s 90 s (3 ticks).
    clock.advance(3480s);
    EXPECT_EQ(refreshes, 0);
    clock.advance(30s);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(client->auth().currentSession()->accessToken, "access-r1");
    EXPECT_EQ(storedRefreshToken(), "refresh-r1");
    EXPECT_EQ(seen.back(), AuthChangeEvent::TokenRefreshed);
    EXPECT_EQ(lastSession->accessToken, "access-r1");
    // The new session starts a new countdown.
    clock.advance(3000s);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(AuthFixture, TransientRefreshFailuresAreRetriedWithinTheTick) {
    auto client = makeClient(true);
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    refreshFailures = {503, 503};
    clock.advance(3510s);  // tick fires, first attempt fails
    EXPECT_EQ(refreshes, 0);
    clock.advance(1s);  // retries after 200 ms and 400 ms
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(transport->sentTo("/auth/v1/token").size(), 4u);  // sign-in + 3 refresh attempts
}

TEST_F(AuthFixture, RefusedRefreshSignsOutOnlyOnceTheTokenHasExpired) {
    auto client = makeClient(true);
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    refreshFailures = {400, 400, 400, 400, 400, 400};
    clock.advance(3510s);
    EXPECT_TRUE(client->auth().currentSession().has_value()) << "still valid for 90 s";
    clock.advance(120s);
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_EQ(seen.back(), AuthChangeEvent::SignedOut);
    EXPECT_FALSE(store->value().has_value());
}

TEST_F(AuthFixture, ConcurrentRefreshesShareOneRequest) {
    auto client = makeClient();
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    transport->clock = &clock;
    transport->latency = 100ms;
    std::optional<Session> a;
    std::optional<Session> b;
    auto first = [&]() -> QCoro::Task<> { a = co_await client->auth().refreshSession(); };
    auto second = [&]() -> QCoro::Task<> { b = co_await client->auth().refreshSession(); };
    first();
    second();
    clock.advance(200ms);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(a->accessToken, b->accessToken);
}

TEST_F(AuthFixture, RestoresTheStoredSessionAtStart) {
    const struct {
        const char* name;
        std::optional<qint64> lifetimeLeft;
        bool refreshed;
    } cases[] = {
        {"nothing stored", std::nullopt, false},
        {"valid session", 3000, false},
        {"about to expire", 60, true},
    };
    for (const auto& c : cases) {
        seen.clear();
        refreshes = 0;
        transport->requests.clear();
        store = c.lifetimeLeft ? std::make_shared<MemorySessionStore>(QByteArray::fromStdString(session("s", *c.lifetimeLeft).dump()))
                               : std::make_shared<MemorySessionStore>();
        auto client = makeClient();
        EXPECT_EQ(seen, std::vector{AuthChangeEvent::InitialSession}) << c.name;
        EXPECT_EQ(lastSession.has_value(), c.lifetimeLeft.has_value()) << c.name;
        EXPECT_EQ(refreshes, c.refreshed ? 1 : 0) << c.name;
        if (c.refreshed) {
            EXPECT_EQ(lastSession->accessToken, "access-r1") << c.name;
        }
    }
}

TEST_F(AuthFixture, SignOutDropsTheSessionEvenWhenTheServerNoLongerKnowsIt) {
    auto client = makeClient();
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    logoutStatus = 403;
    await(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(store->value().has_value());
    EXPECT_EQ(seen.back(), AuthChangeEvent::SignedOut);
    EXPECT_EQ(test::headerOf(transport->sentTo("/auth/v1/logout").front(), "Authorization"), "Bearer access-1");
    EXPECT_THROW(await(client->auth().updateUser({{"data", {{"x", 1}}}})), AuthSessionMissingError);
}

// A client bound to a session speaks for it alone: made before anyone signed in it takes the first
// session; once that has ended it speaks for nobody, and after the next sign-in its requests fail unsent.
TEST_F(AuthFixture, ASessionBoundClientNeverSpeaksForTheNextSession) {
    auto client = makeClient();
    SupabaseClient& early = client->sessionBound();
    const auto bearers = [this] {
        QStringList sent;
        for (const HttpRequest& request : transport->requests) {
            if (request.url.path() == "/rest/v1/notes") {
                sent << QString::fromUtf8(test::headerOf(request, "Authorization"));
            }
        }
        return sent;
    };
    await(early.from("notes").execute());
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    SupabaseClient& first = client->sessionBound();
    await(early.from("notes").execute());
    await(first.from("notes").execute());
    await(client->auth().signOut());
    await(first.from("notes").execute());
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    EXPECT_THROW(await(early.from("notes").execute()), AuthSessionEndedError);
    EXPECT_THROW(await(first.from("notes").execute()), AuthSessionEndedError);
    await(client->sessionBound().from("notes").execute());
    await(client->from("notes").execute());
    EXPECT_EQ(bearers(), QStringList({"", "Bearer access-1", "Bearer access-1", "", "Bearer access-2", "Bearer access-2"}));
}

TEST_F(AuthFixture, UpdateUserReplacesTheUserAndAnnouncesIt) {
    auto client = makeClient();
    await(client->auth().signInWithPassword("ann@example.com", "right"));
    const Json user = await(client->auth().updateUser({{"data", {{"display_name", "Ann B"}}}}));
    EXPECT_EQ(user["user_metadata"]["display_name"], "Ann B");
    EXPECT_EQ(client->auth().currentUser()["user_metadata"]["display_name"], "Ann B");
    EXPECT_EQ(seen.back(), AuthChangeEvent::UserUpdated);
    EXPECT_EQ(transport->sentTo("/auth/v1/user").front().method, "PUT");
}

TEST(Pkce, ChallengeIsTheUnpaddedUrlSafeDigestAndVerifiersAreFreshEachTime) {
    // The worked example of the PKCE standard.
    EXPECT_EQ(Pkce::challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString first = Pkce::newVerifier();
    EXPECT_EQ(first.size(), 112);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]+$").match(first).hasMatch());
    EXPECT_NE(first, Pkce::newVerifier());
}

TEST_F(AuthFixture, ALinkCodeIsTradedWithTheKeptVerifierAndSignsIn) {
    auto client = makeClient(false, {.flow = AuthFlow::Pkce});
    const Json fields = await(client->auth().linkFlowFields());
    ASSERT_TRUE(fields.contains("code_challenge"));
    EXPECT_EQ(fields["code_challenge_method"], "s256");
    expectedChallenge = QString::fromStdString(fields["code_challenge"].get<std::string>());
    ASSERT_TRUE(store->codeVerifier()) << "kept for a link that opens a later run";
    EXPECT_EQ(Pkce::challengeFor(QString::fromLatin1(*store->codeVerifier())), *expectedChallenge);

    // The code may come in the query or in the fragment.
    EXPECT_TRUE(await(client->auth().sessionFromLink(QUrl("zelmo://login-callback#code=the-code"))));
    EXPECT_EQ(client->auth().currentUserId(), "user-1");
    EXPECT_EQ(storedRefreshToken(), "refresh-link");
    EXPECT_EQ(seen.back(), AuthChangeEvent::SignedIn);
    EXPECT_FALSE(store->codeVerifier()) << "a verifier serves one link";

    // The same link again has nothing to prove itself with and sends nothing.
    const std::size_t sent = transport->requests.size();
    EXPECT_THROW(await(client->auth().sessionFromLink(QUrl("zelmo://login-callback?code=the-code"))), AuthError);
    EXPECT_EQ(transport->requests.size(), sent);
}

TEST_F(AuthFixture, AVerifierKeptByAnEarlierRunStillProvesTheLink) {
    {
        auto asking = makeClient(false, {.flow = AuthFlow::Pkce});
        const Json fields = await(asking->auth().linkFlowFields());
        expectedChallenge = QString::fromStdString(fields["code_challenge"].get<std::string>());
    }
    auto reopened = makeClient(false, {.flow = AuthFlow::Pkce});
    EXPECT_TRUE(await(reopened->auth().sessionFromLink(QUrl("zelmo://login-callback?code=the-code"))));
    EXPECT_EQ(reopened->auth().currentUserId(), "user-1");
}

TEST_F(AuthFixture, LinksThatAreNoSignInChangeNothingAndErrorsAreThrown) {
    const struct {
        const char* what;
        AuthLinkOptions options;
        const char* link;
    } ignored[] = {
        {"no code", {.flow = AuthFlow::Pkce}, "zelmo://contacts?id=7"},
        {"detection off", {.flow = AuthFlow::Pkce, .detectSessionInLinks = false}, "zelmo://cb?code=the-code"},
        {"implicit flow", {.flow = AuthFlow::Implicit}, "zelmo://cb?code=the-code"},
        {"detection off, error", {.flow = AuthFlow::Pkce, .detectSessionInLinks = false}, "zelmo://cb#error=access_denied"},
    };
    for (const auto& c : ignored) {
        auto client = makeClient(false, c.options);
        EXPECT_FALSE(await(client->auth().sessionFromLink(QUrl(c.link)))) << c.what;
        EXPECT_EQ(transport->sentTo("/auth/v1/token").size(), 0u) << c.what;
    }

    auto client = makeClient(false, {.flow = AuthFlow::Pkce});
    try {
        await(client->auth().sessionFromLink(
            QUrl("zelmo://cb#error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired")));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.message(), "Email link is invalid or has expired");
        EXPECT_EQ(e.code(), "otp_expired");
    }
    EXPECT_EQ(await(makeClient()->auth().linkFlowFields()), Json::object()) << "the implicit flow adds nothing";
}

TEST_F(AuthFixture, ARefusedCodeSpendsTheVerifierAndAServerFaultKeepsIt) {
    auto client = makeClient(false, {.flow = AuthFlow::Pkce});
    await(client->auth().linkFlowFields());
    pkceStatus = 503;
    EXPECT_THROW(await(client->auth().exchangeCodeForSession("the-code")), AuthError);
    EXPECT_TRUE(store->codeVerifier()) << "worth another try";
    pkceStatus = 403;
    EXPECT_THROW(await(client->auth().exchangeCodeForSession("the-code")), AuthError);
    EXPECT_FALSE(store->codeVerifier());
    EXPECT_FALSE(client->auth().currentSession());
}

}  // namespace
}  // namespace zelmo::supabase
