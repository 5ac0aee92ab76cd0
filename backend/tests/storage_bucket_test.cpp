#include "backend_client.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <map>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;

namespace {

// A bucket of its own, with rules of the kind later buckets declare: admins read everything, anyone
// reads below a folder named after their id, agents write there, only super admins delete.
class StorageBucketTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        bucket = QStringLiteral("t-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        client.sql(QStringLiteral(
            "insert into storage.buckets (id, file_size_limit) values ('%1', 1000);"
            "insert into storage.bucket_rules (bucket_id, operation, roles, scope) values"
            " ('%1', 'read', '{admin,super_admin}', 'any'), ('%1', 'read', null, 'own_folder'),"
            " ('%1', 'write', '{agent}', 'own_folder'), ('%1', 'delete', '{super_admin}', 'any')").arg(bucket));
        for (const char* role : {"agent", "member", "admin", "super_admin"}) {
            const Json session = client.signIn(QString::fromLatin1(role));
            tokens[role] = QByteArray::fromStdString(session["access_token"].get<std::string>());
            ids[role] = QString::fromStdString(session["user"]["id"].get<std::string>());
        }
    }
    void TearDown() override {
        if (BackendClient::configured()) {
            client.sql(QStringLiteral("delete from storage.objects where bucket_id = '%1'; delete from storage.buckets where id = '%1'").arg(bucket));
        }
    }
    Reply upload(const char* role, const QString& name, const QByteArray& body, const BackendClient::Headers& headers = {}) {
        return client.send("POST", QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, name), body, headers, tokens[role]);
    }
    Reply download(const char* role, const QString& name, const BackendClient::Headers& headers = {}) {
        return client.send("GET", QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, name), {}, headers, tokens[role]);
    }
    // The storage status of a failure ("403", "404", ...), or the HTTP status of a success.
    static std::string outcome(const Reply& reply) {
        const Json body = reply.json();
        return reply.status != 200 && body.is_object() ? body.value("statusCode", std::string()) : std::to_string(reply.status);
    }

    BackendClient client;
    QString bucket;
    std::map<std::string, QByteArray> tokens;
    std::map<std::string, QString> ids;
};

TEST_F(StorageBucketTest, RulesDecidePerRoleAndFolder) {
    const QString own = ids["agent"] + QStringLiteral("/call.wav");
    const struct {
        const char* role;
        QString name;
        std::string expected;
    } uploads[] = {
        {"agent", own, "200"},
        {"agent", ids["member"] + QStringLiteral("/call.wav"), "403"},   // not the agent's folder
        {"member", ids["member"] + QStringLiteral("/call.wav"), "403"},  // members may not write
        {"admin", ids["admin"] + QStringLiteral("/call.wav"), "403"},    // nor may admins
    };
    for (const auto& c : uploads) {
        EXPECT_EQ(outcome(upload(c.role, c.name, "audio")), c.expected) << c.role << " writing " << c.name.toStdString();
    }
    const struct {
        const char* role;
        std::string expected;
    } reads[] = {{"agent", "200"}, {"admin", "200"}, {"super_admin", "200"}, {"member", "404"}};
    for (const auto& c : reads) {
        EXPECT_EQ(outcome(download(c.role, own)), c.expected) << c.role << " reading";
    }
    // A listing shows each role the folders it may read.
    const struct {
        const char* role;
        size_t entries;
    } listings[] = {{"agent", 1}, {"member", 0}, {"admin", 1}};
    for (const auto& c : listings) {
        const Reply listed = client.send("POST", QStringLiteral("/storage/v1/object/list/") + bucket, R"({"prefix":""})", {}, tokens[c.role]);
        EXPECT_EQ(listed.json().size(), c.entries) << c.role << " listing";
    }
    const QByteArray prefixes = QByteArray::fromStdString(Json{{"prefixes", {own.toStdString()}}}.dump());
    const auto remove = [&](const char* role) {
        return client.send("DELETE", QStringLiteral("/storage/v1/object/") + bucket, prefixes, {}, tokens[role]).json().size();
    };
    EXPECT_EQ(remove("agent"), 0u);
    EXPECT_EQ(remove("admin"), 0u);
    EXPECT_EQ(remove("super_admin"), 1u);
}

TEST_F(StorageBucketTest, SignedDownloadsAnswerByteRanges) {
    QByteArray bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += char(i);
    }
    const QString name = ids["agent"] + QStringLiteral("/seek.ogg");
    ASSERT_EQ(upload("agent", name, bytes, {{"Content-Type", "audio/ogg"}}).status, 200);
    const Reply signedReply = client.send("POST", QStringLiteral("/storage/v1/object/sign/%1/%2").arg(bucket, name),
                                          R"({"expiresIn":60})", {}, tokens["agent"]);
    const QString link = QStringLiteral("/storage/v1") + QString::fromStdString(signedReply.json().value("signedURL", std::string()));
    const struct {
        const char* range;
        int status;
        QByteArray contentRange;
        QByteArray body;
    } cases[] = {
        {"", 200, {}, bytes},
        {"bytes=0-9", 206, "bytes 0-9/100", bytes.left(10)},
        {"bytes=40-59", 206, "bytes 40-59/100", bytes.mid(40, 20)},
        {"bytes=-10", 206, "bytes 90-99/100", bytes.right(10)},
        {"bytes=95-", 206, "bytes 95-99/100", bytes.right(5)},
        {"bytes=90-500", 206, "bytes 90-99/100", bytes.right(10)},
        {"bytes=100-", 416, "bytes */100", {}},
        {"bytes=9-2", 200, {}, bytes},  // not a valid range: ignored
    };
    for (const auto& c : cases) {
        BackendClient::Headers headers{{"apikey", ""}};
        if (*c.range) {
            headers.append(qMakePair(QByteArray("Range"), QByteArray(c.range)));
        }
        const Reply reply = client.send("GET", link, {}, headers);
        EXPECT_EQ(reply.status, c.status) << c.range;
        EXPECT_EQ(reply.headers.value("content-range"), c.contentRange) << c.range;
        EXPECT_EQ(reply.headers.value("accept-ranges"), "bytes") << c.range;
        if (c.status != 416) {
            EXPECT_EQ(reply.body, c.body) << c.range;
            EXPECT_EQ(reply.headers.value("content-type"), "audio/ogg") << c.range;
        }
    }
}

TEST_F(StorageBucketTest, MultipartUploadsStoreTheFilePart) {
    const QByteArray boundary = "----form7MA4YWxkTrZu0gW";
    // Bytes that would trip a careless parser: CR LF, the start of a delimiter, NULs, high bytes.
    QByteArray file = "\r\n--\r\n--" + boundary.left(12) + "\r\n";
    for (int i = 0; i < 256; ++i) {
        file += char(i);
    }
    const auto form = [&](const QByteArray& content) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n120\r\n" +
               "--" + boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n" +
               "Content-Type: audio/webm\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
    };
    const BackendClient::Headers multipart{{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    const QString name = ids["agent"] + QStringLiteral("/note.webm");
    ASSERT_EQ(upload("agent", name, form(file), multipart).status, 200);
    const Reply back = download("agent", name);
    EXPECT_EQ(back.body, file);
    EXPECT_EQ(back.headers.value("content-type"), "audio/webm");
    EXPECT_EQ(back.headers.value("cache-control"), "max-age=120");

    // The bucket's size limit counts the file, not the form around it.
    EXPECT_EQ(outcome(upload("agent", ids["agent"] + QStringLiteral("/fits.webm"), form(QByteArray(1000, 'x')), multipart)), "200");
    EXPECT_EQ(outcome(upload("agent", ids["agent"] + QStringLiteral("/big.webm"), form(QByteArray(1001, 'x')), multipart)), "413");
    const Reply noFile = upload("agent", ids["agent"] + QStringLiteral("/none.webm"),
                                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n1\r\n--" + boundary + "--\r\n",
                                multipart);
    EXPECT_EQ(noFile.status, 400);
    EXPECT_EQ(noFile.json()["code"], "InvalidRequest");
}

}  // namespace
