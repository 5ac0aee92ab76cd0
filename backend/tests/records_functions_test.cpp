// "get-recording-url", "get-voicemail-audio" and "process-conversation-ai" on an in-process gateway
// over the test database, with a stub provider.
#include "records_gateway.h"

#include "outbound/outbound_error.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::RecordsGateway;
using zelmo::backend_tests::Reply;
using namespace std::chrono_literals;

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::string text(const Reply& reply, const char* key) { return reply.json().value(key, std::string()); }

class RecordsFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RecordsGateway::available()) {
            GTEST_SKIP() << "backend not running";
        }
    }

    // A recording the provider keeps under a fresh id, served as `body` with `contentType`.
    QString providerRecording(const QByteArray& body, const QByteArray& contentType = "audio/mpeg") {
        const QString providerId = QStringLiteral("rec-") + newUuid();
        const QString file = QStringLiteral("/files/%1.mp3").arg(providerId);
        const Json urls{{"wav", (r.provider.url().toString() + QStringLiteral("/files/none.wav")).toStdString()},
                        {"mp3", (r.provider.url().toString() + file).toStdString()}};
        r.provider.script(QStringLiteral("/v2/recordings/") + providerId, 200,
                          QByteArray::fromStdString(Json{{"data", {{"id", providerId.toStdString()}, {"download_urls", urls}}}}.dump()));
        r.provider.script(file, 200, body, contentType);
        return providerId;
    }
    int auditRows(const QString& action, const QString& entity, const QString& role) {
        return r.count(QStringLiteral("select 1 from audit_logs where action = '%1' and entity_id = '%2' and user_id = '%3'")
                           .arg(action, entity, r.userId(role)));
    }

    RecordsGateway r;
};

TEST_F(RecordsFunctionsTest, AStoredRecordingPlaysOverAShortLivedRangedLinkAndIsAudited) {
    const QString name = newUuid() + QStringLiteral(".wav");
    const QByteArray wav = "RIFF0000WAVEfmt audio-bytes";
    r.storeObject(QStringLiteral("call-recordings"), name, wav, "audio/wav");
    const QString id = r.recording(r.callLog(QStringLiteral("agent")), QStringLiteral("storage_path = '%1'").arg(name));

    const Reply reply = r.invoke("get-recording-url", {{"recording_id", id.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    EXPECT_EQ(reply.json()["expires_in"], 300);
    const QString url = QString::fromStdString(text(reply, "url"));
    EXPECT_TRUE(url.startsWith(r.gateway.url().toString() + QStringLiteral("/storage/v1/object/sign/call-recordings/"))) << url.toStdString();

    const Reply part = r.fetch(url, {{"Range", "bytes=4-7"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, QByteArray("0000"));
    EXPECT_EQ(part.headers.value("content-type"), QByteArray("audio/wav"));
    EXPECT_EQ(auditRows(QStringLiteral("play_recording"), id, QStringLiteral("agent")), 1);

    // The link lives 300 s.
    r.clock.advance(301s);
    EXPECT_NE(r.fetch(url).status, 200);
}

TEST_F(RecordsFunctionsTest, ARecordingNotStoredYetIsFetchedFromTheProviderOnceAndKept) {
    const QByteArray mp3 = "ID3-fake-mp3-frames";
    const QString providerId = providerRecording(mp3);
    const QString id = r.recording(r.callLog(QStringLiteral("agent")), QStringLiteral("provider_recording_id = '%1'").arg(providerId));

    const Reply reply = r.invoke("get-recording-url", {{"recording_id", id.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    const Reply audio = r.fetch(QString::fromStdString(text(reply, "url")));
    EXPECT_EQ(audio.body, mp3);
    EXPECT_EQ(audio.headers.value("content-type"), QByteArray("audio/mpeg"));
    EXPECT_EQ(r.value(QStringLiteral("select concat_ws(' ', storage_path, file_size, format) from recordings where id = '%1'").arg(id)),
              QStringLiteral("%1.mp3 %2 mp3").arg(id).arg(mp3.size()));

    // The API call carries the key; the file link, which may point anywhere, does not.
    const auto& received = r.provider.received();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].path, QStringLiteral("/v2/recordings/") + providerId);
    EXPECT_EQ(received[0].authorization, QByteArray("Bearer ") + RecordsGateway::kApiKey);
    EXPECT_TRUE(received[1].authorization.isEmpty());

    EXPECT_EQ(r.invoke("get-recording-url", {{"recording_id", id.toStdString()}}, QStringLiteral("agent")).status, 200);
    EXPECT_EQ(r.provider.received().size(), 2);
    EXPECT_EQ(auditRows(QStringLiteral("play_recording"), id, QStringLiteral("agent")), 2);
}

TEST_F(RecordsFunctionsTest, IdsTheCallerCannotPlayAreOneNotFoundAndExpiredOnesAreGone) {
    const QString name = newUuid() + QStringLiteral(".wav");
    r.storeObject(QStringLiteral("call-recordings"), name, "RIFF", "audio/wav");
    const QString agents = r.recording(r.callLog(QStringLiteral("agent")), QStringLiteral("storage_path = '%1'").arg(name));
    const QString expired = r.recording(r.callLog(QStringLiteral("agent")),
                                        QStringLiteral("storage_path = '%1', expires_at = now() - interval '1 minute'").arg(name));
    const QString silent = r.recording(r.callLog(QStringLiteral("agent")));

    struct Case {
        const char* what;
        Json body;
        const char* role;
        int status;
        const char* code;
    };
    const Case cases[] = {
        {"malformed", {{"recording_id", "1; drop table recordings"}}, "agent", 404, "not_found"},
        {"missing", Json::object(), "agent", 404, "not_found"},
        {"not text", {{"recording_id", 7}}, "agent", 404, "not_found"},
        {"unknown", {{"recording_id", newUuid().toStdString()}}, "agent", 404, "not_found"},
        {"another agent's", {{"recording_id", agents.toStdString()}}, "member", 404, "not_found"},
        {"admins play only their own calls", {{"recording_id", agents.toStdString()}}, "admin", 404, "not_found"},
        {"super admins play every call", {{"recording_id", agents.toStdString()}}, "super_admin", 200, ""},
        {"past retention", {{"recording_id", expired.toStdString()}}, "agent", 410, "expired"},
        {"never recorded anywhere", {{"recording_id", silent.toStdString()}}, "agent", 404, "no_audio"},
    };
    Json unknownBody;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = r.invoke("get-recording-url", c.body, QString::fromLatin1(c.role));
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(text(reply, "code"), c.code);
        if (std::string(c.code) == "not_found") {
            unknownBody = unknownBody.is_null() ? reply.json() : unknownBody;
            EXPECT_EQ(reply.json(), unknownBody);  // never telling which
        }
    }
    EXPECT_EQ(r.invoke("get-recording-url", {{"recording_id", expired.toStdString()}}, QStringLiteral("agent")).json()["error"],
              "This recording was deleted after its retention period.");
    EXPECT_EQ(auditRows(QStringLiteral("play_recording"), agents, QStringLiteral("member")), 0);
}

TEST_F(RecordsFunctionsTest, AProviderThatFailsLeavesTheRecordingUnstored) {
    const QString call = r.callLog(QStringLiteral("agent"));
    const auto recordingOf = [&](const QString& providerId) {
        return r.recording(call, QStringLiteral("provider_recording_id = '%1'").arg(providerId));
    };
    const QString gone = QStringLiteral("rec-") + newUuid();
    r.provider.script(QStringLiteral("/v2/recordings/") + gone, 404, R"({"errors":[{"code":"10005","title":"Resource not found"}]})");
    const QString failing = QStringLiteral("rec-") + newUuid();
    r.provider.script(QStringLiteral("/v2/recordings/") + failing, 500, "{}");

    struct Case {
        const char* what;
        QString recording;
        int status;
        const char* code;
    };
    const Case cases[] = {
        {"unknown at the provider", recordingOf(gone), 404, "recording_unavailable"},
        {"provider error", recordingOf(failing), 502, "provider_error"},
        {"a link that is not audio", recordingOf(providerRecording("<html>", "text/html")), 502, "provider_error"},
        {"an empty file", recordingOf(providerRecording("")), 502, "provider_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = r.invoke("get-recording-url", {{"recording_id", c.recording.toStdString()}}, QStringLiteral("agent"));
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(text(reply, "code"), c.code);
        EXPECT_EQ(r.value(QStringLiteral("select storage_path is null from recordings where id = '%1'").arg(c.recording)), "t");
    }

    // A provider that does not answer is given 10 s.
    const QString silent = recordingOf(QStringLiteral("rec-") + newUuid());  // unscripted: held
    QNetworkReply* pending = r.start("get-recording-url", {{"recording_id", silent.toStdString()}}, QStringLiteral("agent"));
    const qsizetype before = r.provider.received().size();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return r.provider.received().size() > before; }));
    r.clock.advance(9999ms);
    zelmo::testing::pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(pending->isFinished());
    r.clock.advance(1ms);
    const Reply late = zelmo::backend_tests::awaitReply(pending);
    EXPECT_EQ(late.status, 502);
    EXPECT_EQ(r.count(QStringLiteral("select 1 from audit_logs where action = 'play_recording' and entity_id = '%1'").arg(silent)), 0);
}

TEST_F(RecordsFunctionsTest, ProviderFilesAreCappedAndOnlySafeAddressesAreFetched) {
    r.provider.script(QStringLiteral("/files/big.mp3"), 200, QByteArray(4096, 'x'), "audio/mpeg");
    bool refused = false;
    bool finished = false;
    const auto download = [&]() -> QCoro::Task<> {
        QCoro::Task<zelmo::gateway::ProviderReply> big =
            r.providerClient.download(QUrl(r.provider.url().toString() + QStringLiteral("/files/big.mp3")), 1024);
        try {
            co_await std::move(big);
        } catch (const zelmo::gateway::OutboundError&) {
            refused = true;
        }
        finished = true;
    };
    const QCoro::Task<> running = download();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return finished; }));
    EXPECT_TRUE(refused);

    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {Case{"https://files.example.com/a.mp3", true}, Case{"http://127.0.0.1:9/a.mp3", true},
                          Case{"http://files.example.com/a.mp3", false}, Case{"ftp://127.0.0.1/a.mp3", false},
                          Case{"https://user:secret@files.example.com/a.mp3", false}, Case{"/relative.mp3", false}}) {
        EXPECT_EQ(zelmo::gateway::ProviderHttpClient::allowedUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    }
}

TEST_F(RecordsFunctionsTest, VoicemailAudioLinksOnlyForReadersOfMessagesWithAudio) {
    const QString name = newUuid() + QStringLiteral(".mp3");
    r.storeObject(QStringLiteral("voicemail-audio"), name, "ID3-voicemail", "audio/mpeg");
    const QString withAudio = r.voicemail(QStringLiteral("agent"), QStringLiteral("storage_path = '%1'").arg(name));
    const QString silent = r.voicemail(QStringLiteral("agent"));

    const Reply reply = r.invoke("get-voicemail-audio", {{"voicemail_id", withAudio.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    EXPECT_EQ(reply.json()["expires_in"], 300);
    const Reply audio = r.fetch(QString::fromStdString(text(reply, "url")));
    EXPECT_EQ(audio.body, QByteArray("ID3-voicemail"));
    EXPECT_EQ(audio.headers.value("content-type"), QByteArray("audio/mpeg"));

    struct Case {
        const char* what;
        Json body;
        const char* role;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"supervisors read every message", {{"voicemail_id", withAudio.toStdString()}}, "admin", 200, ""},
        {"not assigned to the caller", {{"voicemail_id", withAudio.toStdString()}}, "member", 404, "Voicemail not found."},
        {"unknown", {{"voicemail_id", newUuid().toStdString()}}, "agent", 404, "Voicemail not found."},
        {"malformed", {{"voicemail_id", "../etc"}}, "agent", 404, "Voicemail not found."},
        {"no audio", {{"voicemail_id", silent.toStdString()}}, "agent", 404, "This message has no audio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply answer = r.invoke("get-voicemail-audio", c.body, QString::fromLatin1(c.role));
        EXPECT_EQ(answer.status, c.status) << answer.body.constData();
        EXPECT_EQ(text(answer, "error"), c.error);
    }
}

TEST_F(RecordsFunctionsTest, AnalysisStartsWhenMissingOrFailedAndIsOtherwiseLeft) {
    const QString call = r.callLog(QStringLiteral("agent"));
    r.recording(call);
    const auto process = [&](const Json& body, const char* role = "agent") {
        return r.invoke("process-conversation-ai", body, QString::fromLatin1(role));
    };
    const Json callBody{{"call_id", call.toStdString()}};

    const Reply first = process(callBody);
    ASSERT_EQ(first.status, 200) << first.body.constData();
    EXPECT_EQ(first.json()["processing_status"], "queued");
    const QString analysis = QString::fromStdString(text(first, "analysis_id"));
    EXPECT_EQ(r.value(QStringLiteral("select call_id from conversation_ai_analysis where id = '%1'").arg(analysis)), call);

    struct Case {
        const char* stored;
        const char* answered;
    };
    for (const Case& c : {Case{"transcribing", "transcribing"}, Case{"completed", "completed"}, Case{"failed", "queued"}}) {
        SCOPED_TRACE(c.stored);
        r.owner.sql(QStringLiteral("update conversation_ai_analysis set processing_status = '%1', last_error = 'x' where id = '%2'")
                        .arg(QLatin1String(c.stored), analysis));
        const Reply reply = process(callBody);
        EXPECT_EQ(reply.json()["processing_status"], c.answered);
        EXPECT_EQ(text(reply, "analysis_id"), analysis.toStdString());
        EXPECT_EQ(r.value(QStringLiteral("select processing_status from conversation_ai_analysis where id = '%1'").arg(analysis)),
                  QLatin1String(c.answered));
    }
    EXPECT_EQ(r.value(QStringLiteral("select last_error is null from conversation_ai_analysis where id = '%1'").arg(analysis)), "t");

    // Once the recording is past its retention, a finished analysis is still answered; only a restart needs the audio.
    r.owner.sql(QStringLiteral("update recordings set expires_at = now() - interval '1 day' where call_log_id = '%1';"
                               "update conversation_ai_analysis set processing_status = 'completed' where id = '%2'")
                    .arg(call, analysis));
    EXPECT_EQ(process(callBody).json()["processing_status"], "completed");
    r.owner.sql(QStringLiteral("update conversation_ai_analysis set processing_status = 'failed' where id = '%1'").arg(analysis));
    EXPECT_EQ(process(callBody).status, 409);
    EXPECT_EQ(r.value(QStringLiteral("select processing_status from conversation_ai_analysis where id = '%1'").arg(analysis)), "failed");

    const QString unrecorded = r.callLog(QStringLiteral("agent"));
    const QString expiredOnly = r.callLog(QStringLiteral("agent"));
    r.recording(expiredOnly, QStringLiteral("expires_at = now() - interval '1 day'"));
    struct Refusal {
        const char* what;
        Json body;
        const char* role;
        int status;
        const char* code;
    };
    const Refusal refusals[] = {
        {"neither id", Json::object(), "agent", 400, "invalid_target"},
        {"both ids", {{"call_id", call.toStdString()}, {"voicemail_id", newUuid().toStdString()}}, "agent", 400, "invalid_target"},
        {"malformed", {{"call_id", "abc"}}, "agent", 404, "not_found"},
        {"unknown", {{"call_id", newUuid().toStdString()}}, "agent", 404, "not_found"},
        {"another agent's call", callBody, "member", 404, "not_found"},
        {"no recording", {{"call_id", unrecorded.toStdString()}}, "agent", 409, "no_recording"},
        {"only an expired recording", {{"call_id", expiredOnly.toStdString()}}, "agent", 409, "no_recording"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        const Reply reply = process(c.body, c.role);
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(text(reply, "code"), c.code);
    }
    EXPECT_EQ(r.count(QStringLiteral("select 1 from conversation_ai_analysis where call_id in ('%1', '%2')").arg(unrecorded, expiredOnly)), 0);
}

TEST_F(RecordsFunctionsTest, VoicemailProcessingRestartsOnlyWhenNeverRunOrFailed) {
    struct Case {
        const char* stored;
        const char* answered;
    };
    for (const Case& c : {Case{"pending", "queued"}, Case{"failed", "queued"}, Case{"analyzing", "analyzing"},
                          Case{"completed", "completed"}}) {
        SCOPED_TRACE(c.stored);
        const QString message = r.voicemail(QStringLiteral("agent"), QStringLiteral("processing_status = '%1'").arg(QLatin1String(c.stored)));
        const Reply reply = r.invoke("process-conversation-ai", {{"voicemail_id", message.toStdString()}}, QStringLiteral("agent"));
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        EXPECT_EQ(reply.json(), (Json{{"processing_status", c.answered}}));
        EXPECT_EQ(r.value(QStringLiteral("select processing_status from voicemails where id = '%1'").arg(message)), QLatin1String(c.answered));
    }
    const QString others = r.voicemail(QStringLiteral("agent"));
    EXPECT_EQ(r.invoke("process-conversation-ai", {{"voicemail_id", others.toStdString()}}, QStringLiteral("member")).status, 404);
    EXPECT_EQ(r.value(QStringLiteral("select processing_status from voicemails where id = '%1'").arg(others)), "pending");
}

}  // namespace
