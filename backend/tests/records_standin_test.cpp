// Playback and hang-up through the test backend's gateway against the telephony stand-in, which
// records every provider request (method, path, whether the key was right).
#include "backend_client.h"
#include "scoped_secret.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

class RecordsStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both servers are needed, and each is configured on its own, so a missing one skips the
        // test and does not fail it.
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_TELEPHONY_CONTROL_URL")) {
            GTEST_SKIP() << "backend or telephony stand-in not running";
        }
        control.url = qEnvironmentVariable("ZELMO_TELEPHONY_CONTROL_URL");
    }
    // gtest runs this after a skipped SetUp too. The list is empty then, so no SQL is sent.
    void TearDown() override {
        for (const QString& id : m_calls) {
            client.sql(QStringLiteral("delete from call_logs where id = '%1'").arg(id));
        }
    }

    QString callLog(const QString& columns) {
        const QString id = client.sql(QStringLiteral("insert into call_logs (user_id, direction, from_number, to_number, status) "
                                                     "values ('%1', 'inbound', '+12125550177', '+12125550111', 'answered') returning id")
                                          .arg(backend.userId(QStringLiteral("agent"))))
                               .value(0)
                               .value(0);
        // Runs without a check for empty text, so callers must pass at least one assignment; "set"
        // with nothing after it is not valid SQL. It comes second and can therefore replace the
        // "answered" status from the insert.
        client.sql(QStringLiteral("update call_logs set %1 where id = '%2'").arg(columns, id));
        m_calls << id;
        return id;
    }
    // The provider requests the stand-in saw for `path`.
    Json requestsTo(const QString& method, const QString& path) const {
        Json found = Json::array();
        for (const Json& request : control.send("GET", QStringLiteral("/provider_requests")).json()) {
            if (request["method"] == method.toStdString() && request["path"] == path.toStdString()) {
                found.push_back(request);
            }
        }
        return found;
    }
    // Asks the provider side to fail one coming request to the path and returns the HTTP status of
    // that order, which the caller has to check. The key is read from the state directory's
    // secrets file.
    int providerFailure(const QString& path, int status) const {
        QFile key(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
        key.open(QIODevice::ReadOnly);
        BackendClient provider;
        provider.url = qEnvironmentVariable("ZELMO_PROVIDER_URL");
        // With a count of 1 the next request fails and the one after it is answered normally,
        // which the hang-up test relies on.
        const Json body{{"path", path.toStdString()}, {"count", 1}, {"status", status}};
        // Trimmed because a line break at the end of the key file would otherwise become part of
        // the key.
        return provider.send("POST", QStringLiteral("/provider/failures"), QByteArray::fromStdString(body.dump()), {}, key.readAll().trimmed()).status;
    }

    BackendClient client;
    BackendClient control;
    // Built from client, so it has to be declared after it.
    SoftphoneBackend backend{client};

private:
    QStringList m_calls;
};

TEST_F(RecordsStandInTest, ARecordingTheProviderKeepsIsFetchedOnFirstPlay) {
    const QString providerId = QStringLiteral("rec-") + SoftphoneBackend::newUuid();
    ASSERT_EQ(control.send("POST", QStringLiteral("/recordings"),
                           QByteArray::fromStdString(Json{{"id", providerId.toStdString()}, {"duration_ms", 1500}}.dump()))
                  .status,
              201);
    const QString call = callLog(QStringLiteral("is_recorded = true"));
    // Holds the provider's id but no storage path or format, so playback has to get the audio from
    // the provider first.
    const QString recording = client.sql(QStringLiteral("insert into recordings (call_log_id, provider_recording_id) values ('%1', '%2') returning id")
                                             .arg(call, providerId))
                                  .value(0)
                                  .value(0);

    const Reply reply = backend.invoke("get-recording-url", {{"recording_id", recording.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    // send expects a path, so the base address is cut off the link: with a base of 21 characters,
    // the text from index 21 on remains. This needs the link to begin with client's own address.
    const Reply audio = client.send("GET", QString::fromStdString(reply.json()["url"].get<std::string>()).mid(client.url.size()));
    EXPECT_EQ(audio.status, 200);
    EXPECT_EQ(audio.headers.value("content-type"), QByteArray("audio/mpeg"));
    // Large enough to tell audio from a short error text.
    EXPECT_GT(audio.body.size(), 1000);

    const Json asked = requestsTo(QStringLiteral("GET"), QStringLiteral("/v2/recordings/") + providerId);
    // Stops the test here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["key_valid"], true);
    // The insert named no format, so this value shows that the fetch also updated the recording's
    // row.
    EXPECT_EQ(client.sql(QStringLiteral("select format from recordings where id = '%1'").arg(recording)).value(0).value(0), "mp3");
}

TEST_F(RecordsStandInTest, AnAdminEndsALiveCallAtTheStandIn) {
    const QString controlId = QStringLiteral("demo-live-") + SoftphoneBackend::newUuid();
    ASSERT_EQ(control.send("POST", QStringLiteral("/demo_calls"),
                           QByteArray::fromStdString(Json{{"call_control_id", controlId.toStdString()}}.dump()))
                  .status,
              201);
    const QString hangupPath = QStringLiteral("/v2/calls/%1/actions/hangup").arg(controlId);
    const QString call = callLog(QStringLiteral("telnyx_call_control_id = '%1', answered_at = now()").arg(controlId));
    const Json body{{"call_log_id", call.toStdString()}};

    // A stand-in that fails leaves the call open.
    ASSERT_EQ(providerFailure(hangupPath, 500) / 100, 2);
    const Reply failed = backend.invoke("hangup-call", body, QStringLiteral("admin"));
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.json()["error"], "Telnyx could not end the call. Try again.");
    EXPECT_EQ(backend.callLog(call)["status"], "answered");

    // The same request again: the one ordered failure is used up, so this attempt goes through.
    ASSERT_EQ(backend.invoke("hangup-call", body, QStringLiteral("admin")).status, 200);
    EXPECT_EQ(backend.callLog(call)["status"], "completed");
    bool ended = false;
    // The list can hold calls of other tests, so the id and the end time have to match on the same
    // entry.
    for (const Json& live : control.send("GET", QStringLiteral("/demo_calls")).json()) {
        ended = ended || (live["call_control_id"] == controlId.toStdString() && !live["ended_at"].is_null());
    }
    EXPECT_TRUE(ended);
    const Json sent = requestsTo(QStringLiteral("POST"), hangupPath);
    // The failed attempt and the successful one, in that order, so index 1 below is the hang-up
    // that worked.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["key_valid"], true);

    // The stand-in refuses an ended call (422) and does not know an invented one (404): both close.
    client.sql(QStringLiteral("update call_logs set status = 'answered', ended_at = null where id = '%1'").arg(call));
    EXPECT_EQ(backend.invoke("hangup-call", body, QStringLiteral("admin")).status, 200);
    // The newest entry is the third request to this path; its 422 proves the provider was asked
    // again and that the 200 above came in spite of its refusal.
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), hangupPath).back()["status"], 422);
    const QString invented = callLog(QStringLiteral("telnyx_call_control_id = 'v3:unknown-%1', answered_at = now()").arg(SoftphoneBackend::newUuid()));
    EXPECT_EQ(backend.invoke("hangup-call", {{"call_log_id", invented.toStdString()}}, QStringLiteral("super_admin")).status, 200);
    EXPECT_EQ(backend.callLog(invented)["status"], "completed");
}

}  // namespace
