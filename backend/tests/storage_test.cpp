/*
 * Exercises the storage HTTP API of a running backend: upload, signed link, download, removal,
 * link expiry, name checks and replacement. The fixture gives each test a fresh object name, its
 * URL form and an agent token, so the tests share one bucket without meeting. Most checks look at
 * HTTP replies alone; the replacement test also reaches into the database, to make commits fail
 * and to read the stored size. Without a configured backend the tests are skipped.
 */
#include "backend_client.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        agent = client.token("agent");
        // Unique per process: the tests of this suite run in parallel against one bucket.
        name = QStringLiteral("calls/%1/a b.wav").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Requests use this form, while comparisons with stored keys and SQL use the plain name.
        // The space is the one character in the name that needs encoding; the slashes stay as path
        // separators.
        encoded = QString(name).replace(QLatin1Char(' '), QLatin1String("%20"));
    }
    // Asks for a link to this test's object that lasts the given number of seconds. The result is
    // empty when the reply has no signedURL, which is how a refusal shows. The path comes back
    // without the /storage/v1 prefix, so callers add it.
    QByteArray signedPath(const QByteArray& token, int seconds) {
        const auto reply = client.send("POST", QStringLiteral("/storage/v1/object/sign/uploads/") + encoded,
                                       QByteArray::fromStdString(Json{{"expiresIn", seconds}}.dump()), {}, token);
        return QByteArray::fromStdString(reply.json().value("signedURL", std::string()));
    }
    BackendClient client;
    QByteArray agent;
    QString name;
    QString encoded;
};

TEST_F(StorageTest, UploadSignDownloadRemove) {
    const QByteArray audio("RIFF....WAVEfmt fake audio bytes");
    const auto created = client.send("POST", QStringLiteral("/storage/v1/object/uploads/") + encoded, audio,
                                     {{"Content-Type", "audio/wav"}}, agent);
    ASSERT_EQ(created.status, 200) << created.body.constData();
    EXPECT_EQ(created.json()["Key"], ("uploads/" + name).toStdString());

    // The HTTP status is 400 while the conflict itself is reported as the string "409" in the
    // body. Later checks read statusCode from the body for the same reason.
    const auto duplicate = client.send("POST", QStringLiteral("/storage/v1/object/uploads/") + encoded, audio, {}, agent);
    EXPECT_EQ(duplicate.status, 400);
    EXPECT_EQ(duplicate.json()["statusCode"], "409");
    // With x-upsert the same upload replaces the object. The added "!" lets the download below
    // prove that it returns the second upload and not the first.
    EXPECT_EQ(client.send("POST", QStringLiteral("/storage/v1/object/uploads/") + encoded, audio + "!",
                          {{"x-upsert", "true"}, {"Content-Type", "audio/wav"}}, agent).status, 200);

    // Someone else's object is invisible to them, so they cannot link it.
    EXPECT_TRUE(signedPath(client.token("member"), 60).isEmpty());
    const QByteArray link = signedPath(agent, 60);
    ASSERT_TRUE(link.startsWith("/object/sign/uploads/calls/")) << link.constData();
    // No user token is passed here, so the link alone has to open the object.
    const auto download = client.send("GET", QStringLiteral("/storage/v1") + QString::fromUtf8(link), {}, {{"apikey", ""}});
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, audio + "!");
    EXPECT_EQ(download.headers.value("content-type"), "audio/wav");
    QByteArray tampered = link;
    // Only the object name changes; the rest of the link is still what was signed for the original
    // name, so the answer must be 403.
    tampered.replace("a%20b.wav", "other.wav");
    EXPECT_EQ(client.send("GET", QStringLiteral("/storage/v1") + QString::fromUtf8(tampered)).json()["statusCode"], "403");

    // One name exists and one does not. The call still succeeds and the reply lists just the
    // object that was removed, hence a size of 1.
    const auto removed = client.send("DELETE", "/storage/v1/object/uploads",
                                     QByteArray::fromStdString(Json{{"prefixes", {name.toStdString(), "missing.wav"}}}.dump()), {}, agent);
    ASSERT_EQ(removed.status, 200);
    ASSERT_EQ(removed.json().size(), 1u);
    EXPECT_EQ(removed.json()[0]["name"], name.toStdString());
    // The link was signed for 60 seconds, so what is expected here is 404 for the missing object,
    // not the 403 of an expired link.
    EXPECT_EQ(client.send("GET", QStringLiteral("/storage/v1") + QString::fromUtf8(link)).json()["statusCode"], "404");
}

TEST_F(StorageTest, SignedLinksExpire) {
    ASSERT_EQ(client.send("POST", QStringLiteral("/storage/v1/object/uploads/") + encoded, "x", {}, agent).status, 200);
    const QByteArray link = signedPath(agent, 1);
    // The link lasts one second and is tried after 2.1, which leaves over a second of margin in
    // case times are kept in whole seconds.
    QThread::msleep(2100);
    const auto expired = client.send("GET", QStringLiteral("/storage/v1") + QString::fromUtf8(link));
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.json()["statusCode"], "403");
    EXPECT_EQ(expired.json()["message"], "jwt expired");
}

TEST_F(StorageTest, NamesOutsideTheAllowedSetAreRejected) {
    // Decoded, these hold a parent path, an empty segment, a NUL, a backslash and a tab.
    for (const char* bad : {"..%2F..%2Fjwt_secret", "a//b", "%00x", "a%5Cb", "tab%09name"}) {
        const auto reply = client.send("POST", QStringLiteral("/storage/v1/object/uploads/") + QString::fromLatin1(bad), "x", {}, agent);
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_EQ(reply.json()["code"], "InvalidKey") << bad;
    }
    EXPECT_EQ(client.send("POST", "/storage/v1/object/no-bucket/x.txt", "x", {}, agent).json()["statusCode"], "404");
}

// A replace that dies before its row commits (here the commit itself fails) leaves the object as it
// was: the old bytes under the old metadata, never the new file under the old size. One that commits
// shows the new bytes and size.
TEST_F(StorageTest, AReplaceThatNeverCommitsLeavesTheOldObjectWhole) {
    // Different fill and different length: the bytes show which file is stored, and the size shows
    // which metadata goes with it.
    const QByteArray before(1000, 'o');
    const QByteArray after(1500, 'n');
    const QString object = QStringLiteral("/storage/v1/object/uploads/") + encoded;
    // Reads the object from both sides, the bytes over HTTP and the size from its database row. A
    // missing row gives size 0, which matches none of the expected pairs.
    const auto stored = [&] {
        const auto download = client.send("GET", object, {}, {}, agent);
        const auto size = client.sql(QStringLiteral("select metadata ->> 'size' from storage.objects where bucket_id = 'uploads' and name = '%1'")
                                         .arg(name));
        return std::make_pair(download.body, size.value(0).value(0).toInt());
    };
    const QString trigger = QStringLiteral("fail_commit_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // A deferred constraint trigger runs at commit, so the update statement itself goes through
    // and the failure comes at the last possible moment. The when clause limits it to this object,
    // which keeps tests running in parallel out of its reach.
    client.sql(QStringLiteral("create function public.%1() returns trigger language plpgsql as $$ begin "
                              "raise exception 'commit refused'; end $$; "
                              "create constraint trigger %1 after update on storage.objects deferrable initially deferred "
                              "for each row when (new.name = '%2') execute function public.%1()")
                   .arg(trigger, name));
    const struct {
        const char* method;
        BackendClient::Headers headers;
    } replaces[] = {{"PUT", {}}, {"POST", {{"x-upsert", "true"}}}};
    // The trigger is already in place but watches updates, so this first upload must still
    // succeed.
    ASSERT_EQ(client.send("POST", object, before, {}, agent).status, 200);
    // Both ways of replacing are tried. Each refused one has to leave the first upload intact, so
    // the second starts from the same state.
    for (const auto& replace : replaces) {
        SCOPED_TRACE(replace.method);
        EXPECT_NE(client.send(replace.method, object, after, replace.headers, agent).status, 200);
        EXPECT_EQ(stored(), std::make_pair(before, 1000));
    }
    // The trigger goes before the function it depends on. With both gone, the same requests must
    // now commit.
    client.sql(QStringLiteral("drop trigger %1 on storage.objects; drop function public.%1()").arg(trigger));
    for (const auto& replace : replaces) {
        SCOPED_TRACE(replace.method);
        // Adding the method name makes each round's content its own, 1503 bytes for PUT and 1504
        // for POST, so the second round cannot pass on what the first one stored.
        const QByteArray bytes = after + replace.method;
        EXPECT_EQ(client.send(replace.method, object, bytes, replace.headers, agent).status, 200);
        EXPECT_EQ(stored(), std::make_pair(bytes, int(bytes.size())));
    }
}

}  // namespace
