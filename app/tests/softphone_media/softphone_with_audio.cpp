#include "softphone_with_audio.h"

#include "engine_testing/desktop_services.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace zelmo::testing {

const QString SoftphoneWithAudio::kAgentLine = QStringLiteral("+12125550111");

void SoftphoneWithAudio::SetUp() {
    BackendTest::SetUp();
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    QString problem;
    const auto stack = StackSoftphone::Stack::fromEnvironment(&problem);
    ASSERT_TRUE(stack) << problem.toStdString();
    // Only this test's rows: the test before it (another process) may have left a call being set up a
    // moment ago, as its own test allows.
    startedAt = QDateTime::currentDateTimeUtc();
    // The factory reads `phone` when it is called, not here: until make_unique returns, `phone` is
    // still null, so no player may be asked for during the softphone's construction.
    phone = std::make_unique<StackSoftphone>(stackForApp(*stack),
                                             AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(phone->app); }));
    // Just one of the two is made. `tones` stays null in a test that plays its tones, so such a
    // test cannot use tonePlays().
    if (playsTones()) {
        player = std::make_unique<plugins::AudioPlayerPlugin>(phone->platform);
    } else {
        tones = std::make_unique<RecordingAudioPlayer>(phone->platform);
    }
    beforeSignIn();
    const Account agent = account(QStringLiteral("agent"));
    const QString failure = phone->signInAndRegister(agent.email, agent.password);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(phone->state().callerIdNumber(), kAgentLine) << "Ready on the gateway's token for the agent's own line";
}

void SoftphoneWithAudio::TearDown() {
    // GoogleTest runs TearDown even when SetUp was skipped or failed half-way, and then `phone`
    // may not exist.
    if (phone) {
        if (phone->state().hasCall()) {
            await(phone->controller().hangup());
        }
        // Comes after the hang-up, since a call still up would leave its row live, and before the
        // softphone is shut down.
        expectNoLiveRows();
        phone->shutDown();
    }
    // Both were built on the messenger inside `phone`, so they go first.
    tones.reset();
    player.reset();
    phone.reset();
}

void SoftphoneWithAudio::expectNoLiveRows() {
    // A status outside this set counts as live, and so does a row without one, which reads as an
    // empty string.
    static const QSet<QString> settled{QStringLiteral("completed"), QStringLiteral("busy"),     QStringLiteral("no_answer"),
                                       QStringLiteral("failed"),    QStringLiteral("canceled"), QStringLiteral("rejected"),
                                       QStringLiteral("voicemail")};
    Json live;
    pumpUntil([&] {
        // Emptied on each pass, so that the failure message lists what the last poll found, not
        // rows that have settled since.
        live = Json::array();
        // `startedAt` is in UTC and its text says so with a trailing Z, so the comparison does not
        // depend on the computer's time zone.
        const Json rows = await(phone->backend->from(QStringLiteral("call_logs"))
                                    .select(QStringLiteral("id,status"))
                                    .gte(QStringLiteral("created_at"), startedAt.toString(Qt::ISODateWithMs))
                                    .execute());
        for (const Json& row : rows) {
            if (!settled.contains(QString::fromStdString(row.value("status", std::string())))) {
                live.push_back(row);
            }
        }
        return live.empty();
    }, 10000);
    EXPECT_TRUE(live.empty()) << "rows left live: " << live.dump();
}

QString SoftphoneWithAudio::status(const QString& callLogId) {
    return QString::fromStdString(phone->callLog(callLogId).value("status", std::string()));
}

bool SoftphoneWithAudio::statusBecomes(const QString& callLogId, const char* expected) {
    return pumpUntil([&] { return status(callLogId) == QLatin1String(expected); }, 10000);
}

bool SoftphoneWithAudio::presenceBecomes(const char* expected) {
    return pumpUntil([&] { return phone->presence() == QLatin1String(expected); }, 10000);
}

bool SoftphoneWithAudio::tonePlays(const char* file) {
    return pumpUntil([&] { return tones->playing() == QLatin1String(file); }, 5000);
}

bool SoftphoneWithAudio::farEndHearsAgent(const QString& standInCallId) {
    return pumpUntil([&] { return phone->control("GET", QStringLiteral("/media/") + standInCallId).value("heard_tone", false); },
                     8000);
}

bool SoftphoneWithAudio::speakerSounds(int ms) {
    // Reading the peak also resets it. This first read drops whatever sounded before the call,
    // which would otherwise count as heard at once.
    phone->speakerPeak();
    return pumpUntil([&] { return phone->speakerPeak() > kHeard; }, ms);
}

void SoftphoneWithAudio::speakerFallsQuiet() {
    QElapsedTimer still;
    still.start();
    pumpUntil([&] {
        // Quiet is judged more strictly than heard: with kHeard at 0.05 the limit is 0.01, so a
        // peak of 0.03 is no tone but still restarts the clock. 200 ms must pass without a break;
        // after 5 s the wait ends without reporting a failure.
        if (phone->speakerPeak() > kHeard / 5) {
            still.restart();
        }
        return still.elapsed() > 200;
    }, 5000);
}

bool SoftphoneWithAudio::callIsActive() {
    return pumpUntil([&] {
        const std::optional<ActiveCall> call = phone->state().call();
        return call && call->state() == ringlane::CallState::active;
    }, 10000);
}

QString SoftphoneWithAudio::ringAgent(const char* from, bool media, bool shown) {
    const Json placed = phone->control("POST", QStringLiteral("/inbound"),
                                       {{"from", from}, {"to", kAgentLine.toStdString()}, {"credential_id", "cred-agent"}, {"media", media}});
    if (shown) {
        // An expectation, not an assertion, so the id is still returned when the invite fails to
        // show.
        EXPECT_TRUE(pumpUntil([&] { return phone->state().incoming().has_value(); }, 10000)) << "no incoming call shown";
    }
    return QString::fromStdString(placed.value("callID", std::string()));
}

Json SoftphoneWithAudio::standInCall(const QString& standInCallId) {
    for (const Json& call : phone->control("GET", QStringLiteral("/state")).value("calls", Json::array())) {
        if (call.value("callID", std::string()) == standInCallId.toStdString()) {
            return call;
        }
    }
    return Json::object();
}

int SoftphoneWithAudio::provider(const QByteArray& method, const QString& path, const Json& body) {
    QFile key(QDir(qEnvironmentVariable("ZELMO_SECRETS_DIR")).filePath(QStringLiteral("TELNYX_API_KEY")));
    const QString url = qEnvironmentVariable("ZELMO_PROVIDER_URL");
    // 0 is no HTTP status, so a caller comparing with 200 fails here as well as on a reply that
    // never came.
    if (url.isEmpty() || !key.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the stand-in's provider API is not known: ZELMO_PROVIDER_URL and ZELMO_SECRETS_DIR";
        return 0;
    }
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(url + path)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Trimmed because a line end after the key in its file would otherwise land inside the header.
    request.setRawHeader("Authorization", "Bearer " + key.readAll().trimmed());
    QNetworkReply* reply = http.sendCustomRequest(request, method, QByteArray::fromStdString(body.dump()));
    pumpUntil([&] { return reply->isFinished(); }, 10000);
    // After a time-out there is no status attribute, and the empty variant converts to 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

}  // namespace zelmo::testing
