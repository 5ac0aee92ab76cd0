// The provider's event webhooks on the running gateway: signed deliveries only, each event once.
#include "backend_client.h"
#include "scoped_secret.h"
#include "signed_webhook.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SignedWebhook;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own client, random key and
// secret.
class WebhookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip is decided at run time, so a machine without a backend reports these tests as
        // skipped and not as failed.
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }

    // The id is what the tests later look up as event_id; the payload is the same for each event.
    static QByteArray event(const QString& id, const char* type = "call.initiated") {
        return SignedWebhook::event(id, type, {{"call_control_id", "v3:abc"}});
    }
    // Sends the headers exactly as given, so a test can leave one out or forge it;
    // signedDelivery() leaves the signing to hooks.
    Reply deliver(const char* function, const QByteArray& body, const SignedWebhook::Headers& headers) {
        return hooks.deliver(function, body, headers);
    }
    Reply signedDelivery(const char* function, const QByteArray& body) { return hooks.signedDelivery(function, body); }
    int recorded(const QString& id) {
        // count(*) gives one row with one column. The value() calls fall back to an empty string
        // when there is no such cell, which toInt() turns into 0.
        return client.sql(QStringLiteral("select count(*) from internal.webhook_events where event_id = '%1'").arg(id))
            .value(0).value(0).toInt();
    }

    BackendClient client;
    // Members are initialised in the order they are declared: the key must stay above secret and
    // hooks, which are both built from it, and client above hooks.
    const QByteArray webhookKey = "whk-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret{QStringLiteral("TELNYX_WEBHOOK_KEY"), webhookKey};
    const SignedWebhook hooks{client, webhookKey};
};

TEST_F(WebhookTest, ASignedEventIsRecordedOnceAndARedeliveryChangesNothing) {
    for (const char* function : {"telnyx-voice-webhook", "telnyx-sms-webhook"}) {
        SCOPED_TRACE(function);
        // A new id for each function, so the second pass is not taken for a redelivery of the
        // first.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto first = signedDelivery(function, event(id));
        EXPECT_EQ(first.status, 200);
        // Compares the whole object, so a first delivery that also carried "duplicate" would fail.
        EXPECT_EQ(first.json(), (Json{{"received", true}}));
        EXPECT_EQ(client.sql(QStringLiteral("select function, event_type from internal.webhook_events where event_id = '%1'").arg(id)),
                  (QList<QStringList>{{QString::fromLatin1(function), QStringLiteral("call.initiated")}}));

        // Same id but another event type: the delivery must be recognised by its id alone, and is
        // still answered with 200.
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
    const QByteArray good = SignedWebhook::sign(webhookKey, now, body);
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // The two rows that are six minutes off are signed with the right key for their shifted time,
    // so only the 360 seconds can refuse them.
    const Case cases[] = {
        {"no headers", {}},
        {"no signature", {{"telnyx-timestamp", ts}}},
        {"no timestamp", {{"telnyx-signature-hmac-sha256", good}}},
        {"other key", {{"telnyx-timestamp", ts}, {"telnyx-signature-hmac-sha256", SignedWebhook::sign("guessed-key", now, body)}}},
        {"another body's signature", {{"telnyx-timestamp", ts}, {"telnyx-signature-hmac-sha256", SignedWebhook::sign(webhookKey, now, body + " ")}}},
        {"six minutes old", {{"telnyx-timestamp", QByteArray::number(now - 360)}, {"telnyx-signature-hmac-sha256", SignedWebhook::sign(webhookKey, now - 360, body)}}},
        {"six minutes ahead", {{"telnyx-timestamp", QByteArray::number(now + 360)}, {"telnyx-signature-hmac-sha256", SignedWebhook::sign(webhookKey, now + 360, body)}}},
    };
    for (const Case& c : cases) {
        const auto reply = deliver("telnyx-voice-webhook", body, c.headers);
        EXPECT_EQ(reply.status, 401) << c.what;
        EXPECT_EQ(reply.json()["code"], "invalid_signature") << c.what;
    }
    // The refused deliveries all share this id, so one count after the loop covers every case.
    EXPECT_EQ(recorded(id), 0);

    // A signed delivery that is not an event is the sender's mistake, and records nothing.
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray(R"({"data":{"id":"x"}})"), QByteArray("[]")}) {
        // These bodies are signed with the right key, so the answer is 400 for their content and
        // not 401.
        EXPECT_EQ(signedDelivery("telnyx-sms-webhook", bad).status, 400) << bad.toStdString();
    }
    // The second body is the only one of the three with an id, and that id is "x".
    EXPECT_EQ(recorded(QStringLiteral("x")), 0);
}

}  // namespace
