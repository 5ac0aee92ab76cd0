// The recording and voicemail buckets: closed to every signed-in user; only signed links reach the audio.
#include "call_records_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::CallRecordsTest;
using zelmo::backend_tests::Reply;

namespace {

// Adds requests made with the service key, and the removal of stored objects, to the call records
// fixture. store() notes each object in m_objects, and TearDown() deletes what is listed there, so
// a test that uploads through store() needs no cleanup of its own.
class CallRecordsStorageTest : public CallRecordsTest {
protected:
    // The objects go first and the base teardown last, because service() still needs the client
    // the base fixture provides.
    void TearDown() override {
        for (const auto& [bucket, name] : m_objects) {
            // The storage API takes the names to delete in the body, under "prefixes", and just
            // the bucket in the path.
            service("DELETE", QStringLiteral("/storage/v1/object/") + bucket,
                    QByteArray::fromStdString(Json{{"prefixes", {name.toStdString()}}}.dump()));
        }
        CallRecordsTest::TearDown();
    }
    // Sends the request with the service key both as "apikey" and as the token. Extra headers such
    // as a content type are added after the key.
    Reply service(const QByteArray& method, const QString& path, const QByteArray& body = {}, const BackendClient::Headers& headers = {}) {
        BackendClient::Headers all{{"apikey", client.serviceKey}};
        all += headers;
        return client.send(method, path, body, all, client.serviceKey);
    }
    // Stores `bytes` as the server does; returns the object's name.
    QString store(const QString& bucket, const QString& name, const QByteArray& bytes, const QByteArray& contentType) {
        const Reply reply = service("POST", QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, name), bytes, {{"Content-Type", contentType}});
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        // The object is noted even when the status check above failed, since EXPECT_EQ does not
        // leave the function. TearDown() then also tries to delete a name whose upload is in
        // doubt.
        m_objects.append({bucket, name});
        return name;
    }
    // A refusal's code is taken from "statusCode" in the JSON body, because the HTTP status can
    // differ from it: HTTP 400 with {"statusCode":"404"} gives "404". A 200 gives "200", a refusal
    // whose body is no object gives its HTTP status, and an object without the field gives an
    // empty string, which fails the comparisons below.
    static std::string outcome(const Reply& reply) {
        const Json body = reply.json();
        return reply.status != 200 && body.is_object() ? body.value("statusCode", std::string()) : std::to_string(reply.status);
    }

private:
    QList<std::pair<QString, QString>> m_objects;
};

TEST_F(CallRecordsStorageTest, AudioIsReachableOnlyThroughSignedLinks) {
    // Each of the 64 bytes has its own index as value, so a piece of the audio shows where it was
    // cut from.
    QByteArray audio;
    for (int i = 0; i < 64; ++i) {
        audio += char(i);
    }
    const QString agentId = backend.userId(QStringLiteral("agent"));
    // Both names start with the agent's own id, so the agent is refused even for objects in a
    // folder named after them.
    const QString recordingName = store(QStringLiteral("call-recordings"), agentId + QStringLiteral("/%1.wav").arg(tag), audio, "audio/wav");
    const QString voicemailName = store(QStringLiteral("voicemail-audio"), agentId + QStringLiteral("/%1.mp3").arg(tag), audio, "audio/mpeg");

    for (const char* role : {"agent", "admin", "super_admin"}) {
        const QByteArray token = backend.token(QString::fromLatin1(role));
        for (const auto& [bucket, name] : {std::pair{QStringLiteral("call-recordings"), recordingName},
                                           std::pair{QStringLiteral("voicemail-audio"), voicemailName}}) {
            SCOPED_TRACE(std::string(role) + " " + bucket.toStdString());
            // Reading and signing answer 404, as if the object did not exist, while the upload
            // further down is refused with 403.
            EXPECT_EQ(outcome(client.send("GET", QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, name), {}, {}, token)), "404");
            EXPECT_EQ(outcome(client.send("POST", QStringLiteral("/storage/v1/object/sign/%1/%2").arg(bucket, name), R"({"expiresIn":60})", {},
                                          token)),
                      "404");
            const Reply list = client.send("POST", QStringLiteral("/storage/v1/object/list/") + bucket,
                                           QByteArray::fromStdString(Json{{"prefix", agentId.toStdString()}}.dump()), {}, token);
            // Listing is not refused: it succeeds with an empty array, so the body is compared
            // instead of the status.
            EXPECT_EQ(list.json(), Json::array()) << list.body.constData();
            EXPECT_EQ(outcome(client.send("POST", QStringLiteral("/storage/v1/object/%1/%2/own.wav").arg(bucket, agentId), "x",
                                          {{"Content-Type", "audio/wav"}}, token)),
                      "403");
            const Reply removed = client.send("DELETE", QStringLiteral("/storage/v1/object/") + bucket,
                                              QByteArray::fromStdString(Json{{"prefixes", {name.toStdString()}}}.dump()), {}, token);
            // An empty array means that nothing was removed. The recording must survive these
            // three rounds, as the signed link below still reads it.
            EXPECT_EQ(removed.json(), Json::array());
        }
    }

    // The server's signed link plays with seeks and the stored audio type.
    const Reply signedReply = service("POST", QStringLiteral("/storage/v1/object/sign/call-recordings/") + recordingName, R"({"expiresIn":300})");
    // The "signedURL" in the answer is relative to the storage service, so its root is put in
    // front. Without the field the link is the bare root, and the 206 check fails.
    const QString link = QStringLiteral("/storage/v1") + QString::fromStdString(signedReply.json().value("signedURL", std::string()));
    // The apikey is sent empty and no token is passed, so the signature in the link has to be
    // enough.
    const Reply part = client.send("GET", link, {}, {{"apikey", ""}, {"Range", "bytes=10-19"}});
    EXPECT_EQ(part.status, 206);
    // A byte range includes both ends: 10-19 is ten bytes, hence mid(10, 10).
    EXPECT_EQ(part.body, audio.mid(10, 10));
    EXPECT_EQ(part.headers.value("content-type"), "audio/wav");
    EXPECT_EQ(part.headers.value("content-range"), "bytes 10-19/64");
}

}  // namespace
