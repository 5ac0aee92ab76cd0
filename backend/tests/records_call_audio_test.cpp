// Recordings and voicemail messages the provider reports, through the test backend's voice webhook
// and its telephony stand-in, which keeps the audio the gateway fetches.
#include "backend_client.h"
#include "scoped_secret.h"
#include "signed_webhook.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SignedWebhook;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

struct AudioCase {
    const char* eventType;
    const char* table;
    const char* function;  // the playback function and its id key
    const char* idKey;
};

class CallAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_TELEPHONY_CONTROL_URL")) {
            GTEST_SKIP() << "backend or telephony stand-in not running";
        }
        control.url = qEnvironmentVariable("ZELMO_TELEPHONY_CONTROL_URL");
        m_settings = client.sql(QStringLiteral("select recording_enabled::text from telnyx_settings")).value(0).value(0);
    }
    void TearDown() override {
        for (const QString& id : m_calls) {
            client.sql(QStringLiteral("delete from voicemails where call_log_id = '%1'").arg(id));
            client.sql(QStringLiteral("delete from call_logs where id = '%1'").arg(id));
        }
        if (!m_settings.isEmpty()) {
            client.sql(QStringLiteral("update telnyx_settings set recording_enabled = %1").arg(m_settings));
        }
    }

    // An answered inbound call of the agent with a provider call-control id.
    QString callLog(const QString& controlId) {
        const QString id = client.sql(QStringLiteral("insert into call_logs (user_id, direction, from_number, to_number, status, "
                                                     "telnyx_call_control_id) values ('%1', 'inbound', '+12125550177', "
                                                     "'+12125550111', 'voicemail', '%2') returning id")
                                          .arg(backend.userId(QStringLiteral("agent")), controlId))
                               .value(0)
                               .value(0);
        m_calls << id;
        return id;
    }
    // A recording the stand-in keeps, 2.5 s long: its id.
    QString providerRecording() const {
        const QString id = QStringLiteral("rec-") + SoftphoneBackend::newUuid();
        EXPECT_EQ(control.send("POST", QStringLiteral("/recordings"),
                               QByteArray::fromStdString(Json{{"id", id.toStdString()}, {"duration_ms", 2500}}.dump()))
                      .status,
                  201);
        return id;
    }
    static QByteArray savedEvent(const QString& eventId, const char* type, const QString& controlId, const QString& recordingId) {
        const QDateTime end = QDateTime::currentDateTimeUtc();
        return SignedWebhook::event(eventId, type,
                                    {{"call_control_id", controlId.toStdString()},
                                     {"recording_id", recordingId.toStdString()},
                                     {"recording_started_at", end.addMSecs(-2500).toString(Qt::ISODateWithMs).toStdString()},
                                     {"recording_ended_at", end.toString(Qt::ISODateWithMs).toStdString()},
                                     {"channels", "single"}});
    }
    Json requestsTo(const QString& path) const {
        Json found = Json::array();
        for (const Json& request : control.send("GET", QStringLiteral("/provider_requests")).json()) {
            if (request["method"] == "POST" && request["path"] == path.toStdString()) {
                found.push_back(request);
            }
        }
        return found;
    }

    BackendClient client;
    BackendClient control;
    SoftphoneBackend backend{client};
    const QByteArray webhookKey = "whk-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret{QStringLiteral("TELNYX_WEBHOOK_KEY"), webhookKey};
    const SignedWebhook hooks{client, webhookKey};

    QString m_settings;

private:
    QStringList m_calls;
};

class RecordsCallAudioTest : public CallAudioTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(RecordsCallAudioTest, TheSavedAudioIsStoredOnceAndServed) {
    const AudioCase& kind = GetParam();
    const QString controlId = QStringLiteral("v3:") + SoftphoneBackend::newUuid();
    const QString call = callLog(controlId);
    const QString providerId = providerRecording();
    const QString eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray event = savedEvent(eventId, kind.eventType, controlId, providerId);
    const QString rowQuery = QStringLiteral("select * from %1 where call_log_id = '%2'").arg(QLatin1String(kind.table), call);

    // Signed with another key: refused, nothing stored.
    EXPECT_EQ(hooks.signedDelivery("telnyx-voice-webhook", event, 0, "not-the-key").status, 401);
    EXPECT_EQ(backend.count(rowQuery), 0);

    ASSERT_EQ(hooks.signedDelivery("telnyx-voice-webhook", event).status, 200);
    const Json row = backend.row(rowQuery);
    ASSERT_TRUE(row.is_object()) << kind.table;
    EXPECT_EQ(row["provider_recording_id"], providerId.toStdString());
    EXPECT_EQ(row["duration_seconds"], 2);
    const QString path = QString::fromStdString(row["storage_path"].get<std::string>());
    EXPECT_TRUE(path.endsWith(QLatin1String(".mp3")));

    // The provider retries the event, and sends the same recording under a new event id: one row.
    const Reply again = hooks.signedDelivery("telnyx-voice-webhook", event);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["duplicate"], true);
    const QString otherEvent = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(hooks.signedDelivery("telnyx-voice-webhook", savedEvent(otherEvent, kind.eventType, controlId, providerId)).status, 200);
    EXPECT_EQ(backend.count(rowQuery), 1);
    EXPECT_EQ(backend.count(QStringLiteral("select * from storage.objects where name = '%1'").arg(path)), 1);

    // The agent of the call plays it from storage.
    const std::string id = row["id"].get<std::string>();
    const Reply link = backend.invoke(kind.function, {{kind.idKey, id}}, QStringLiteral("agent"));
    ASSERT_EQ(link.status, 200) << link.body.constData();
    const Reply audio = client.send("GET", QString::fromStdString(link.json()["url"].get<std::string>()).mid(client.url.size()));
    EXPECT_EQ(audio.status, 200);
    EXPECT_EQ(audio.headers.value("content-type"), QByteArray("audio/mpeg"));
    EXPECT_GT(audio.body.size(), 1000);

    if (kind.table == std::string("recordings")) {
        EXPECT_EQ(row["file_size"], audio.body.size());
        EXPECT_EQ(row["format"], "mp3");
        const Json log = backend.callLog(call);
        EXPECT_EQ(log["is_recorded"], true);
        EXPECT_EQ(log["recording_id"], id);
        EXPECT_EQ(backend.count(QStringLiteral("select * from recordings where id = '%1' and "
                                               "expires_at > now() + interval '1 day'").arg(QString::fromStdString(id))),
                  1);
    } else {
        EXPECT_EQ(row["from_number"], "+12125550177");
        EXPECT_EQ(row["assigned_to"], backend.userId(QStringLiteral("agent")).toStdString());
        EXPECT_EQ(row["status"], "new");
        EXPECT_EQ(row["content_type"], "audio/mpeg");
        EXPECT_NE(row["processing_status"], "pending") << "never handed to the automated processing";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordsCallAudioTest,
                         ::testing::Values(AudioCase{"call.recording.saved", "recordings", "get-recording-url", "recording_id"},
                                           AudioCase{"call.voicemail.saved", "voicemails", "get-voicemail-audio", "voicemail_id"}),
                         [](const auto& info) { return std::string(info.param.table); });

TEST_F(CallAudioTest, AnAnsweredCallIsRecordedOnlyWhenTheSettingsSaySo) {
    ASSERT_FALSE(m_settings.isEmpty()) << "no telephony settings row";
    for (const bool enabled : {false, true}) {
        client.sql(QStringLiteral("update telnyx_settings set recording_enabled = %1").arg(enabled ? "true" : "false"));
        const QString controlId = QStringLiteral("v3:") + SoftphoneBackend::newUuid();
        callLog(controlId);
        ASSERT_EQ(hooks.voiceEvent("call.answered", {{"call_control_id", controlId.toStdString()}}), 200);
        EXPECT_EQ(requestsTo(QStringLiteral("/v2/calls/%1/actions/record_start").arg(controlId)).size(), enabled ? 1u : 0u)
            << "recording " << enabled;
    }
}

}  // namespace
