/*
 * Recomputes a webhook signature with Qt's own HMAC-SHA256 and compares it with what the signing
 * code returns. A table of deliveries then goes through verification, one changed input or clock
 * shift at a time. The clock is an argument, so fresh and stale ages are tested without waiting or
 * a running server.
 */
#include "functions/webhook_signature.h"

#include <gtest/gtest.h>

#include <QMessageAuthenticationCode>

using zelmo::gateway::WebhookSignature;

TEST(WebhookSignatureTest, OnlyAFreshSignatureOverTimestampAndBodyWithTheKeyPasses) {
    const QByteArray key = "whk-test-key";
    const QByteArray body = R"({"data":{"id":"ev-1","event_type":"call.initiated","payload":{}}})";
    const qint64 now = 1'800'000'000;
    const QByteArray ts = QByteArray::number(now);
    // Independent of the code under test: the HMAC as the provider computes it.
    const QByteArray good = QMessageAuthenticationCode::hash(ts + body, key, QCryptographicHash::Sha256).toHex();
    // A mismatch ends the test here, because the rows below are built from good and, in the e0
    // row, from sign() itself.
    ASSERT_EQ(WebhookSignature::sign(key, ts, body), good);

    struct Case {
        const char* what;
        QByteArray key, timestamp, signature, body;
        qint64 now;
        bool accepted;
    };
    // The e0 row carries a signature that matches its timestamp, so only the timestamp's form can
    // refuse it. In the "timestamp changed" row, now - 1 is still fresh, so only the HMAC can.
    const Case cases[] = {
        {"good", key, ts, good, body, now, true},
        {"upper-case hex", key, ts, good.toUpper(), body, now, true},
        {"4:59 old", key, ts, good, body, now + 299, true},
        {"5:01 old", key, ts, good, body, now + 301, false},
        {"5:01 ahead", key, ts, good, body, now - 301, false},
        {"other key", "another-key", ts, good, body, now, false},
        {"body changed", key, ts, good, body + " ", now, false},
        {"timestamp changed", key, QByteArray::number(now - 1), good, body, now, false},
        {"no signature", key, ts, {}, body, now, false},
        {"no timestamp", key, {}, good, body, now, false},
        {"timestamp not decimal", key, ts + "e0", WebhookSignature::sign(key, ts + "e0", body), body, now, false},
        {"signature cut short", key, ts, good.left(63), body, now, false},
        {"no key configured", {}, ts, QMessageAuthenticationCode::hash(ts + body, {}, QCryptographicHash::Sha256).toHex(), body, now, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebhookSignature::verify(c.key, c.timestamp, c.signature, c.body, c.now), c.accepted) << c.what;
    }
}
