// The provider's event webhooks on the running gateway: signed deliveries only, each event once.
#include "backend_client.h"
#include "scoped_secret.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;

namespace {

class WebhookTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }

    static QByteArray event(const QString& id, const char* type = "call.initiated") {
        return QByteArray::fromStdString(Json{{"data",
                                               {{"id", id.toStdString()},
                                                {"event_type", type},
                                                {"occurred_at", "2026-01-02T03:04:05.000Z"},
                                                {"payload", {{"call_control_id", "v3:abc"}}}}}}
                                             .dump());
    }
    // Signs as the provider does: HMAC-SHA256 over the timestamp text followed by the raw body.
    static QByteArray sign(const QByteArray& key, qint64 timestamp, const QByteArray& body) {
        return QMessageAuthenticationCode::hash(QByteArray::number(timestamp) + body, key, QCryptographicHash::Sha256).toHex();
    }
    // Posts without any project key or token, as the provider does.
    Reply deliver(const char* function, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers) {
        QNetworkRequest request(QUrl(client.url + QStringLiteral("/functions/v1/") + QLatin1String(function)));
        request.setRawHeader("Content-Type", "application/json");
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        QNetworkReply* reply = m_manager.post(request, body);
        zelmo::testing::pumpUntil([reply] { return reply->isFinished(); });
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
        reply->deleteLater();
        return result;
    }
    Reply signedDelivery(const char* function, const QByteArray& body, qint64 skew = 0, const QByteArray& key = {}) {
        const qint64 now = QDateTime::currentSecsSinceEpoch() + skew;
        return deliver(function, body,
                       {{"telnyx-timestamp", QByteArray::number(now)},
                        {"telnyx-signature-hmac-sha256", sign(key.isEmpty() ? webhookKey : key, now, body)}});
    }
    int recorded(const QString& id) {
        return client.sql(QStringLiteral("select count(*) from internal.webhook_events where event_id = '%1'").arg(id))
            .value(0).value(0).toInt();
    }

    BackendClient client;
    const QByteArray webhookKey = "whk-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret{QStringLiteral("TELNYX_WEBHOOK_KEY"), webhookKey};

private:
    QNetworkAccessManager m_manager;
};

TEST_F(WebhookTest, ASignedEventIsRecordedOnceAndARedeliveryChangesNothing) {
    for (const char* function : {"telnyx-voice-webhook", "telnyx-sms-webhook"}) {
        SCOPED_TRACE(function);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto first = signedDelivery(function, event(id));
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.json(), (Json{{"received", true}}));
        EXPECT_EQ(client.sql(QStringLiteral("select function, event_type from internal.webhook_events where event_id = '%1'").arg(id)),
                  (QList<QStringList>{{QString::fromLatin1(function), QStringLiteral("call.initiated")}}));

        const auto again = signedDelivery(function, event(id, "call.hangup"));
        EXPECT_EQ(again.status, 200);
        EXPECT_EQ(again.json()["duplicate"], true);
        EXPECT_EQ(recorded(id), 1);
    }
}

TEST_F(WebhookTest, ForgedMissingOrStaleSignaturesAreRefused) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray body = event(id);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray ts = QByteArray::number(now);
    const QByteArray good = sign(webhookKey, now, body);
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    const Case cases[] = {
        {"no headers", {}},
        {"no signature", {{"telnyx-timestamp", ts}}},
        {"no timestamp", {{"telnyx-signature-hmac-sha256", good}}},
        {"other key", {{"telnyx-timestamp", ts}, {"telnyx-signature-hmac-sha256", sign("guessed-key", now, body)}}},
        {"another body's signature", {{"telnyx-timestamp", ts}, {"telnyx-signature-hmac-sha256", sign(webhookKey, now, body + " ")}}},
        {"six minutes old", {{"telnyx-timestamp", QByteArray::number(now - 360)}, {"telnyx-signature-hmac-sha256", sign(webhookKey, now - 360, body)}}},
        {"six minutes ahead", {{"telnyx-timestamp", QByteArray::number(now + 360)}, {"telnyx-signature-hmac-sha256", sign(webhookKey, now + 360, body)}}},
    };
    for (const Case& c : cases) {
        const auto reply = deliver("telnyx-voice-webhook", body, c.headers);
        EXPECT_EQ(reply.status, 401) << c.what;
        EXPECT_EQ(reply.json()["code"], "invalid_signature") << c.what;
    }
    EXPECT_EQ(recorded(id), 0);

    // A signed delivery that is not an event is the sender's mistake, and records nothing.
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray(R"({"data":{"id":"x"}})"), QByteArray("[]")}) {
        EXPECT_EQ(signedDelivery("telnyx-sms-webhook", bad).status, 400) << bad.toStdString();
    }
    EXPECT_EQ(recorded(QStringLiteral("x")), 0);
}

}  // namespace
