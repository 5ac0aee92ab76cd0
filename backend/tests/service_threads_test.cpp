// Sign-ins and storage run apart from the writes: a sign-in or a bucket listing held up in the
// database (here by a lock, as by a flood of password checks or a huge bucket) holds up no one's
// writes, one user's upload or token refresh held up there holds up no other user's storage or user
// lookup, a sign-in waiting on its password check holds up no token refresh, and a function held up
// there holds up no softphone token, against the running gateway.
#include "backend_client.h"

#include "db/pg_connection.h"

#include <gtest/gtest.h>
#include <testing/event_loop.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkReply>
#include <QUuid>

using zelmo::backend_tests::awaitReply;
using zelmo::backend_tests::BackendClient;
using zelmo::gateway::PgConnection;
using zelmo::testing::pumpUntil;

namespace {

// Whether a statement like `statement` (a LIKE pattern) waits on a lock.
bool waitsOnALock(const BackendClient& client, const char* statement) {
    // This query's own text holds the pattern too, but its connection is running and not waiting
    // on a lock, so it does not count itself.
    return client.sql(QStringLiteral("select exists (select from pg_stat_activity where wait_event_type = 'Lock' and query like '%1')")
                          .arg(QLatin1String(statement)))
               .value(0)
               .value(0) == QLatin1String("t");
}

TEST(ServiceThreadsTest, ARequestHeldUpInTheDatabaseHoldsUpNoWrite) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    const QByteArray agent = client.token("agent");
    const QByteArray signIn = QStringLiteral(R"({"email":"%1","password":"%2"})")
                                  .arg(client.email(QStringLiteral("agent")), client.password(QStringLiteral("agent")))
                                  .toUtf8();
    struct Case {
        const char* lockedTable;
        QString path;
        QByteArray body;
        QByteArray bearer;
    };
    // The sign-in needs no bearer, while the listing belongs to the same agent whose write is sent
    // below: even a user's own held-up request must not delay their writes.
    const Case cases[] = {
        {"auth.users", QStringLiteral("/auth/v1/token?grant_type=password"), signIn, {}},
        {"storage.objects", QStringLiteral("/storage/v1/object/list/uploads"), R"({"prefix":""})", agent},
    };
    for (const Case& held : cases) {
        SCOPED_TRACE(held.lockedTable);
        PgConnection owner(client.db.toUtf8());
        owner.open();
        // The transaction is left open, so the lock stays until the rollback. Access exclusive
        // mode blocks plain reads as well, which stops both requests as soon as they touch the
        // table.
        owner.exec(QStringLiteral("begin; lock table %1 in access exclusive mode").arg(QLatin1String(held.lockedTable)));
        QNetworkReply* waiting = client.start("POST", held.path, held.body, {}, held.bearer);
        // An ungranted lock on the table shows that the request has reached the database and is
        // stuck there. Without this wait the write might be answered before the other request got
        // that far, and the test would prove nothing.
        ASSERT_TRUE(pumpUntil([&] {
            return client.sql(QStringLiteral("select exists (select from pg_locks where relation = '%1'::regclass and not granted)")
                                  .arg(QLatin1String(held.lockedTable)))
                       .value(0)
                       .value(0) == QLatin1String("t");
        }));
        const auto write = client.send("POST", QStringLiteral("/rest/v1/rpc/set_presence"), R"({"p_presence":"available"})", {}, agent);
        EXPECT_EQ(write.status, 204) << write.body.constData();
        // Still unfinished here means that the write was answered during the hold-up, not after
        // it.
        EXPECT_FALSE(waiting->isFinished());
        // The rollback must come before awaitReply, as the request cannot finish while the lock is
        // held. Nothing was changed under the lock, so the request then succeeds as usual.
        owner.exec(QStringLiteral("rollback"));
        EXPECT_EQ(awaitReply(waiting).status, 200);
    }
}

TEST(ServiceThreadsTest, AnUploadHeldUpInTheDatabaseHoldsUpNoOtherUsersStorage) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    const QByteArray agent = client.token("agent");
    // The time in milliseconds gives each run a file name of its own.
    const QString path = QStringLiteral("/storage/v1/object/uploads/held-%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
    ASSERT_EQ(client.send("POST", path, "first", {}, agent).status, 200);
    // The object's row locked: replacing it waits in the database.
    PgConnection owner(client.db.toUtf8());
    owner.open();
    // Only this object's row is locked, and a row lock does not block plain reads. The listing
    // below is therefore free to run in the database; if it waits, it waits in the gateway behind
    // the upload. The name is the last part of the path, such as held-1700000000000.txt.
    owner.exec(QStringLiteral("begin; select 1 from storage.objects where bucket_id = 'uploads' and name = '%1' for update")
                   .arg(path.section(QLatin1Char('/'), -1)));
    QNetworkReply* waiting = client.start("PUT", path, "second", {}, agent);
    // The pattern follows the wording of the gateway's SQL, a "for update" read followed by the
    // update, so a change to that statement has to be matched here.
    ASSERT_TRUE(pumpUntil([&] { return waitsOnALock(client, "%storage.objects%for update%update storage.objects%"); }));
    // Sent as the admin because the rule is about other users: the upload belongs to the agent.
    QNetworkReply* listed = client.start("POST", QStringLiteral("/storage/v1/object/list/uploads"), R"({"prefix":"","limit":5})", {},
                                         client.token("admin"));
    // Started and then polled with a limit: the lock is released only further down, so waiting
    // without one would hang if the listing did queue behind the upload.
    EXPECT_TRUE(pumpUntil([&] { return listed->isFinished(); }, 5000)) << "a listing waited behind another user's upload";
    EXPECT_FALSE(waiting->isFinished());
    owner.exec(QStringLiteral("rollback"));
    EXPECT_EQ(awaitReply(listed).status, 200);
    EXPECT_EQ(awaitReply(waiting).status, 200);
    client.send("DELETE", QStringLiteral("/storage/v1/object/uploads"),
                QByteArray::fromStdString(zelmo::Json{{"prefixes", {path.section(QLatin1Char('/'), -1).toStdString()}}}.dump()), {}, agent);
}

TEST(ServiceThreadsTest, ARefreshHeldUpInTheDatabaseHoldsUpNoOtherUsersLookup) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    // The test signs in for itself because it uses up the session's refresh token.
    const zelmo::Json session = client.signIn(QStringLiteral("agent"));
    const QByteArray token = QByteArray::fromStdString(session.value("refresh_token", std::string()));
    const QByteArray refresh = QByteArray::fromStdString(zelmo::Json{{"refresh_token", token.toStdString()}}.dump());
    // The refresh token locked: rotating it waits in the database.
    PgConnection owner(client.db.toUtf8());
    owner.open();
    // The row is found by the hex SHA-256 of the token, as the table holds the hash and not the
    // token itself.
    owner.exec(QStringLiteral("begin; select 1 from auth.refresh_tokens where token_hash = '%1' for update")
                   .arg(QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex())));
    QNetworkReply* waiting = client.start("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), refresh);
    ASSERT_TRUE(pumpUntil([&] { return waitsOnALock(client, "%auth.refresh_tokens%for update%"); }));
    // The lookup comes from the admin, whose session has nothing to do with the locked token.
    QNetworkReply* lookup = client.start("GET", QStringLiteral("/auth/v1/user"), {}, {}, client.token("admin"));
    EXPECT_TRUE(pumpUntil([&] { return lookup->isFinished(); }, 5000)) << "a user lookup waited behind another's refresh";
    EXPECT_FALSE(waiting->isFinished());
    owner.exec(QStringLiteral("rollback"));
    EXPECT_EQ(awaitReply(lookup).status, 200);
    // The lock left the token unchanged, so the refresh still succeeds once it is released.
    EXPECT_EQ(awaitReply(waiting).status, 200);
}

TEST(ServiceThreadsTest, ASignInHeldUpInTheDatabaseHoldsUpNoTokenRefresh) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    // The agent refreshes while the member signs in. As only the member's row gets locked, the
    // refresh meets no lock of its own in the database.
    const zelmo::Json session = client.signIn(QStringLiteral("agent"));
    const QByteArray refresh = QByteArray::fromStdString(zelmo::Json{{"refresh_token", session.value("refresh_token", "")}}.dump());
    const QByteArray signIn = QStringLiteral(R"({"email":"%1","password":"%2"})")
                                  .arg(client.email(QStringLiteral("member")), client.password(QStringLiteral("member")))
                                  .toUtf8();
    // The member's row locked: its sign-in waits in the database once its password is checked.
    PgConnection owner(client.db.toUtf8());
    owner.open();
    owner.exec(QStringLiteral("begin; select 1 from auth.users where email = '%1' for update").arg(client.email(QStringLiteral("member"))));
    QNetworkReply* waiting = client.start("POST", QStringLiteral("/auth/v1/token?grant_type=password"), signIn);
    // The pattern has no leading %, so the waiting statement must begin with these words. That
    // update comes after the password check, so seeing it wait shows that the sign-in has got past
    // the check and is held by the database.
    ASSERT_TRUE(pumpUntil([&] { return waitsOnALock(client, "update auth.users set last_sign_in_at%"); }));
    QNetworkReply* refreshed = client.start("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), refresh);
    EXPECT_TRUE(pumpUntil([&] { return refreshed->isFinished(); }, 5000)) << "a refresh waited behind a password check";
    // Checked before the rollback: a sign-in already finished here would mean that the refresh had
    // not been tested against a held-up one.
    EXPECT_FALSE(waiting->isFinished());
    owner.exec(QStringLiteral("rollback"));
    EXPECT_EQ(awaitReply(refreshed).status, 200);
    EXPECT_EQ(awaitReply(waiting).status, 200);
}

TEST(ServiceThreadsTest, AFunctionHeldUpInTheDatabaseHoldsUpNoSoftphoneToken) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    const QByteArray agent = client.token("agent");
    // The call log locked: registering a call waits in the database.
    PgConnection owner(client.db.toUtf8());
    owner.open();
    // The whole table is locked, not one row, because the call to be registered has no row yet
    // that could be locked.
    owner.exec(QStringLiteral("begin; lock table public.call_logs in access exclusive mode"));
    // A new UUID on each run keeps the intent from matching a call registered earlier.
    const QByteArray intent = QByteArray::fromStdString(
        zelmo::Json{{"client_call_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"to_number", "+12125550177"}}.dump());
    QNetworkReply* waiting = client.start("POST", QStringLiteral("/functions/v1/register-outbound-intent"), intent, {}, agent);
    // Recognised by the database function's name anywhere in the statement; the underscores are
    // LIKE wildcards for one character, which also match themselves.
    ASSERT_TRUE(pumpUntil([&] { return waitsOnALock(client, "%register_outbound_intent%"); }));
    // The admin has no softphone credential: the answer says so once its line is read.
    QNetworkReply* token = client.start("POST", QStringLiteral("/functions/v1/get-webrtc-token"), "{}", {}, client.token("admin"));
    EXPECT_TRUE(pumpUntil([&] { return token->isFinished(); }, 5000)) << "a softphone token waited behind another function";
    EXPECT_FALSE(waiting->isFinished());
    owner.exec(QStringLiteral("rollback"));
    // A 400 is the wanted answer for the admin: it shows that the request was handled while the
    // other function was stuck, without needing a softphone credential.
    EXPECT_EQ(awaitReply(token).status, 400);
    EXPECT_EQ(awaitReply(waiting).status, 200);
}

}  // namespace
