/*
 * Checks sign-in, token refresh, sign-out and token refusal, mostly over HTTP against a gateway
 * that is already running. BackendClient supplies the connection and the seeded "member" and
 * "agent" accounts, and each test that needs a session signs in for itself, so one test's logout
 * or revocation does not reach the next. Two tests go further than plain requests: one calls the
 * password handler in this process, and one starts a second gateway process on the same database.
 */
#include "auth/key_store.h"
#include "auth/password_sign_in.h"
#include "backend_client.h"
#include "db/pg_connection.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;

namespace {

// The client is built before SetUp runs, so it is constructed even for a test that is then
// skipped. A skip raised in SetUp keeps the test body from running.
class AuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    BackendClient client;
};

TEST_F(AuthTest, WrongPasswordShapeFollowsApiVersionHeader) {
    const QByteArray body = QByteArray::fromStdString(
        Json{{"email", client.email("member").toStdString()}, {"password", "not-the-password"}}.dump());
    // The version header picks the error shape. With it, "code" holds the error name and the text
    // is in "message"; without it, as in the second request, "code" is the number 400 and the name
    // moves to "error_code".
    const auto current = client.send("POST", "/auth/v1/token?grant_type=password", body,
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(current.status, 400);
    EXPECT_EQ(current.json(), (Json{{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}}));
    // awaitReply lowers header names, so lookups here have to be in lower case.
    EXPECT_EQ(current.headers.value("x-supabase-api-version"), "2024-01-01");
    EXPECT_EQ(current.headers.value("x-sb-error-code"), "invalid_credentials");

    const auto legacy = client.send("POST", "/auth/v1/token?grant_type=password", body);
    EXPECT_EQ(legacy.json(), (Json{{"code", 400}, {"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}}));

    // An unknown account reads exactly like a wrong password.
    const auto unknown = client.send("POST", "/auth/v1/token?grant_type=password",
                                     R"({"email":"nobody@zelmo.local","password":"x"})", {{"X-Supabase-Api-Version", "2024-01-01"}});
    // The raw bytes are compared, not the parsed JSON, so even a different member order would
    // fail. Any difference would tell a caller which e-mail addresses have accounts.
    EXPECT_EQ(unknown.body, current.body);
}

// A wrong password is answered as a refusal, which the serving thread paces for an address that keeps
// guessing (each guess costs a password hash); a right one is answered at once.
TEST_F(AuthTest, AWrongPasswordIsARefusalToPaceAndARightOneIsNot) {
    using namespace zelmo::gateway;
    // The handler runs in this process because paced() is read from the HttpReply object, and the
    // client's Reply carries only status, body and headers.
    PgConnection connection(client.db.toUtf8());
    connection.open();
    QTemporaryDir state;
    // The keys live in a temporary directory, apart from the running gateway's state. The
    // directory is declared before the store, so it is removed after the store is gone.
    KeyStore keys(state.path());
    const RequestAuthenticator authenticator(keys, zelmo::Clock::system(), 30);
    SignInThrottle throttle(zelmo::Clock::system());
    PasswordSignIn auth(connection, authenticator, zelmo::Clock::system(), 3600, QStringLiteral("http://test/auth/v1"), throttle);
    // Builds the request by hand. The path is "/token", without the "/auth/v1" that HTTP callers
    // send, and the address is filled in because there is no socket to take it from. Both calls
    // use the same address and account and differ only in the password.
    const auto signIn = [&](const QString& password) {
        HttpRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/token");
        request.query = {{QStringLiteral("grant_type"), QStringLiteral("password")}};
        request.body = QByteArray::fromStdString(Json{{"email", client.email("member").toStdString()}, {"password", password.toStdString()}}.dump());
        request.remoteAddress = QStringLiteral("192.0.2.1");
        return auth.handle(request);
    };
    const HttpReply wrong = signIn(QStringLiteral("not-the-password"));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_TRUE(wrong.paced());
    // Sent after the failure on purpose: one wrong guess from this address must not hold back the
    // right password that follows it.
    const HttpReply right = signIn(client.password("member"));
    EXPECT_EQ(right.status, 200) << right.body.constData();
    EXPECT_FALSE(right.paced());
}

// A field past its length is refused as such before the password is checked, so neither a failure count
// nor a queue keeps a megabyte e-mail.
TEST_F(AuthTest, ASignInFieldPastItsLengthIsRefusedBeforeTheCheck) {
    // Only one field is too long in each case, so each limit is tested by itself: first an e-mail
    // of 40,972 characters (40 * 1024 plus the 12 of "@zelmo.local") with a short password, then a
    // real account's e-mail with a password of 1,025.
    for (const Json& fields : {Json{{"email", std::string(40 * 1024, 'e') + "@zelmo.local"}, {"password", "x"}},
                               Json{{"email", client.email("member").toStdString()}, {"password", std::string(1025, 'p')}}}) {
        const auto reply = client.send("POST", "/auth/v1/token?grant_type=password", QByteArray::fromStdString(fields.dump()),
                                       {{"X-Supabase-Api-Version", "2024-01-01"}});
        EXPECT_EQ(reply.status, 400);
        // The status alone would prove nothing, as a wrong password is answered with 400 too. This
        // code is what shows that the length was judged first.
        EXPECT_EQ(reply.json()["code"], "validation_failed");
    }
}

// Follows one access token from sign-in through use to logout, then sends the same token again.
TEST_F(AuthTest, SessionCarriesClaimsAndUserEndpointsNeedIt) {
    const Json session = client.signIn("agent");
    // Stops the test when sign-in failed, because the lines below index a const Json, where a
    // missing key is undefined behaviour. The dump then shows the error reply.
    ASSERT_TRUE(session.contains("access_token")) << session.dump();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["user"]["email"], client.email("agent").toStdString());
    EXPECT_GT(session["expires_at"].get<long long>(), 0);
    const QByteArray token = QByteArray::fromStdString(session["access_token"].get<std::string>());

    const auto user = client.send("GET", "/auth/v1/user", {}, {}, token);
    EXPECT_EQ(user.status, 200);
    EXPECT_EQ(user.json()["id"], session["user"]["id"]);
    // The two refusals differ: no bearer token gives 401, while the anon key sent as bearer gives
    // 403.
    EXPECT_EQ(client.send("GET", "/auth/v1/user").status, 401);
    EXPECT_EQ(client.send("GET", "/auth/v1/user", {}, {}, client.anonKey).status, 403);

    EXPECT_EQ(client.send("POST", "/auth/v1/logout?scope=local", {}, {}, token).status, 204);
    // The same token got 200 before the logout, so this refusal shows that the endpoint looks at
    // the session and not just at the token's signature and expiry.
    const auto after = client.send("GET", "/auth/v1/user", {}, {{"X-Supabase-Api-Version", "2024-01-01"}}, token);
    EXPECT_EQ(after.status, 403);
    EXPECT_EQ(after.json()["code"], "session_not_found");
}

// A refresh token is spent once used; sent again within the reuse interval (a reply that was lost) it
// is answered with the token that replaced it, and later it ends the session.
TEST_F(AuthTest, RefreshTokensRotateAndLateReuseRevokesTheSession) {
    const Json session = client.signIn("member");
    const std::string first = session["refresh_token"];
    // Sends the version header so that errors come back with their name in "code", which the
    // checks below read.
    const auto refresh = [&](const std::string& token) {
        return client.send("POST", "/auth/v1/token?grant_type=refresh_token",
                           QByteArray::fromStdString(Json{{"refresh_token", token}}.dump()),
                           {{"X-Supabase-Api-Version", "2024-01-01"}});
    };
    const auto rotated = refresh(first);
    ASSERT_EQ(rotated.status, 200) << rotated.body.constData();
    const std::string second = rotated.json()["refresh_token"];
    EXPECT_NE(second, first);

    // Sent straight after the first use, so it falls within the reuse interval and has to return
    // the token already issued, not a third one.
    const auto retried = refresh(first);
    ASSERT_EQ(retried.status, 200) << retried.body.constData();
    EXPECT_EQ(retried.json()["refresh_token"], second);

    // The row is looked up by the SHA-256 of the token in lower-case hex, the form token_hash is
    // compared in.
    const QByteArray firstHash = QCryptographicHash::hash(QByteArray::fromStdString(first), QCryptographicHash::Sha256).toHex();
    // Moves the time of use 11 seconds back instead of sleeping. The database's own now() is used,
    // so a clock difference between the test and the database does not matter.
    client.sql(QStringLiteral("update auth.refresh_tokens set revoked_at = now() - interval '11 seconds' where token_hash = '%1'")
                   .arg(QString::fromLatin1(firstHash)));
    const auto reused = refresh(first);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json()["code"], "refresh_token_already_used");
    // Reuse ended the session, so the newer token is dead too.
    EXPECT_EQ(refresh(second).json()["code"], "refresh_token_not_found");
    // A token that never existed gets the same code as one whose session has ended.
    EXPECT_EQ(refresh("made-up").json()["code"], "refresh_token_not_found");
}

// Two refreshes of one token sent at once (two windows of the app waking together) are both answered,
// with the same new refresh token, and the session goes on: that token refreshes and both access
// tokens are good.
TEST_F(AuthTest, TwoRefreshesOfOneTokenAtOnceAreBothAnsweredAndTheSessionGoesOn) {
    const Json session = client.signIn("member");
    const QByteArray body = QByteArray::fromStdString(Json{{"refresh_token", session["refresh_token"]}}.dump());
    // Both requests are started before either is awaited. Calling send twice would finish the
    // first before the second began and would only repeat the lost-reply case of the test above.
    QNetworkReply* one = client.start("POST", "/auth/v1/token?grant_type=refresh_token", body);
    QNetworkReply* two = client.start("POST", "/auth/v1/token?grant_type=refresh_token", body);
    // Pumping events for the first reply moves the second along too, so the second wait may find
    // its reply already finished.
    const auto first = zelmo::backend_tests::awaitReply(one);
    const auto second = zelmo::backend_tests::awaitReply(two);
    ASSERT_EQ(first.status, 200) << first.body.constData();
    ASSERT_EQ(second.status, 200) << second.body.constData();
    EXPECT_EQ(first.json()["refresh_token"], second.json()["refresh_token"]);
    for (const auto* reply : {&first, &second}) {
        const QByteArray access = QByteArray::fromStdString(reply->json()["access_token"].get<std::string>());
        EXPECT_EQ(client.send("GET", "/auth/v1/user", {}, {}, access).status, 200);
    }
    // Had either of the two requests been taken for late reuse, the session would have ended and
    // this refresh would fail.
    const auto next = client.send("POST", "/auth/v1/token?grant_type=refresh_token",
                                  QByteArray::fromStdString(Json{{"refresh_token", first.json()["refresh_token"]}}.dump()));
    EXPECT_EQ(next.status, 200) << next.body.constData();
}

TEST_F(AuthTest, BadOrForeignTokensAreRejectedNeverDowngraded) {
    QByteArray forged = client.token("agent");
    // Changes the next-to-last character because the last one of a base64url signature can hold
    // unused bits, so a change there might decode to the same bytes. An 'A' becomes 'B' and
    // anything else becomes 'A', so the token is sure to differ.
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    for (const QByteArray& token : {forged, QByteArray("not.a.jwt"), QByteArray("garbage")}) {
        // The apikey header is still the valid anon key, so the request could have been served as
        // anonymous. The 401 shows that a bad bearer token is not simply ignored.
        const auto reply = client.send("GET", "/rest/v1/profiles?select=id", {}, {}, token);
        EXPECT_EQ(reply.status, 401) << token.constData();
        EXPECT_EQ(reply.json()["code"], "PGRST301");
        EXPECT_TRUE(reply.headers.value("www-authenticate").startsWith("Bearer"));
    }
    // Headers passed by the caller are set after the default ones, so this empty value replaces
    // the anon key.
    const auto noKey = client.send("GET", "/rest/v1/profiles", {}, {{"apikey", ""}});
    EXPECT_EQ(noKey.status, 401);
    EXPECT_EQ(noKey.json()["message"], "No API key found in request");
}

// A second gateway on the same database with one-second tokens shows expiry and refresh.
TEST_F(AuthTest, ExpiredAccessTokenIsRefusedAndRefreshRecovers) {
    QTemporaryDir state;
    const QString db = client.authenticatorDb();
    const QString portFile = state.filePath(QStringLiteral("port"));
    QProcess keys;
    // The keys command has to finish first, on the same state directory that serve is given below,
    // so that the anon key it prints is one the second gateway accepts.
    keys.start(QStringLiteral(ZELMO_GATEWAY_PATH), {QStringLiteral("keys"), QStringLiteral("--state"), state.path()});
    ASSERT_TRUE(keys.waitForFinished());
    // Takes what follows the first '=' on the first line of output: "NAME=abc" gives "abc".
    const QByteArray keyLine = keys.readAllStandardOutput().split('\n').value(0);
    const QByteArray anon = keyLine.mid(keyLine.indexOf('=') + 1);
    QProcess gateway;
    gateway.start(QStringLiteral(ZELMO_GATEWAY_PATH),
                  {QStringLiteral("serve"), QStringLiteral("--state"), state.path(), QStringLiteral("--db"), db,
                   QStringLiteral("--port-file"), portFile, QStringLiteral("--access-token-lifetime"), QStringLiteral("1"),
                   QStringLiteral("--jwt-leeway"), QStringLiteral("0")});
    // Waits up to 10 seconds for the gateway's first output. The port file is read right after, so
    // the gateway must have written it by the time it prints.
    ASSERT_TRUE(gateway.waitForReadyRead(10000));
    BackendClient shortLived;
    QFile port(portFile);
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    // Only the address and anon key are replaced. The seeded accounts still work because both
    // gateways use one database.
    shortLived.url = QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(port.readAll());
    shortLived.anonKey = anon;

    const Json session = shortLived.signIn("agent");
    const QByteArray token = QByteArray::fromStdString(session["access_token"].get<std::string>());
    EXPECT_EQ(shortLived.send("GET", "/rest/v1/profiles?select=id", {}, {}, token).status, 200);
    // Well past the one-second lifetime, even if token times are cut to whole seconds. With no
    // leeway the token must be expired by now.
    QThread::msleep(2100);
    const auto expired = shortLived.send("GET", "/rest/v1/profiles?select=id", {}, {}, token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json()["message"], "JWT expired");
    // The same expired token is answered with 401 by the REST path and 403 by the user endpoint.
    EXPECT_EQ(shortLived.send("GET", "/auth/v1/user", {}, {}, token).status, 403);
    const auto refreshed = shortLived.send(
        "POST", "/auth/v1/token?grant_type=refresh_token",
        QByteArray::fromStdString(Json{{"refresh_token", session["refresh_token"]}}.dump()));
    ASSERT_EQ(refreshed.status, 200);
    const QByteArray fresh = QByteArray::fromStdString(refreshed.json()["access_token"].get<std::string>());
    EXPECT_EQ(shortLived.send("GET", "/rest/v1/profiles?select=id", {}, {}, fresh).status, 200);
    // Tokens of one installation mean nothing to another.
    EXPECT_EQ(client.send("GET", "/rest/v1/profiles?select=id", {}, {}, fresh).status, 401);

    // Stops the gateway before the state directory is removed at the end of the scope. If an
    // assertion returns earlier, the QProcess destructor kills the process.
    gateway.terminate();
    gateway.waitForFinished();
}

}  // namespace
