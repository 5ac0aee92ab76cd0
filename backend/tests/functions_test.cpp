#include "backend_client.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <QRegularExpression>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;

namespace {

class FunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    QString latestCode(const QString& email) {
        const QString body = client.sql(QStringLiteral("select body from dev_outbox where recipient = '%1' order by id desc limit 1").arg(email))
                                 .value(0).value(0);
        return QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(body).captured(1);
    }
    BackendClient client;
};

TEST_F(FunctionsTest, PasswordResetFlowThroughTheOutbox) {
    // A throw-away account so the real seeded passwords stay as they are.
    const QString email = QStringLiteral("reset-%1@zelmo.local").arg(QDateTime::currentMSecsSinceEpoch());
    client.sql(QStringLiteral("insert into auth.users (email, encrypted_password, email_confirmed_at) values "
                              "('%1', crypt('old-password', gen_salt('bf', 4)), now())").arg(email));
    const auto request = [&](const QString& address) {
        return client.send("POST", "/functions/v1/password-reset-request",
                           QByteArray::fromStdString(Json{{"email", address.toStdString()}}.dump()));
    };
    const auto known = request(QStringLiteral("  ") + email.toUpper());
    const auto unknown = request(QStringLiteral("ghost-%1").arg(email));
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(known.body, unknown.body);  // no account enumeration

    const QString code = latestCode(email);
    ASSERT_EQ(code.size(), 6);
    EXPECT_TRUE(client.sql(QStringLiteral("select 1 from auth.password_reset_codes where code_hash like '%%1%'").arg(code)).isEmpty());

    const auto confirm = [&](const QString& c, const char* password) {
        return client.send("POST", "/functions/v1/password-reset-confirm",
                           QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", c.toStdString()}, {"password", password}}.dump()));
    };
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    const auto bad = confirm(wrong, "new-password-1");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json()["code"], "invalid_code");
    EXPECT_TRUE(bad.json()["error"].is_string());
    EXPECT_EQ(confirm(code, "new-password-1").status, 200);
    EXPECT_EQ(confirm(code, "new-password-2").status, 400);  // single use

    const auto signIn = client.send("POST", "/auth/v1/token?grant_type=password",
                                    QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", "new-password-1"}}.dump()));
    EXPECT_EQ(signIn.status, 200);

    // Requests for one address are rate-limited (still without telling whether it exists).
    int limited = 0;
    for (int i = 0; i < 4; ++i) {
        limited += request(email).status == 429 ? 1 : 0;
    }
    EXPECT_GT(limited, 0);
}

TEST_F(FunctionsTest, WrongCodesBurnTheCode) {
    const QString email = QStringLiteral("burn-%1@zelmo.local").arg(QDateTime::currentMSecsSinceEpoch());
    client.sql(QStringLiteral("insert into auth.users (email, encrypted_password, email_confirmed_at) values "
                              "('%1', crypt('old-password', gen_salt('bf', 4)), now())").arg(email));
    client.send("POST", "/functions/v1/password-reset-request", QByteArray::fromStdString(Json{{"email", email.toStdString()}}.dump()));
    const QString code = latestCode(email);
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 0; i < 5; ++i) {
        client.send("POST", "/functions/v1/password-reset-confirm",
                    QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", wrong.toStdString()}, {"password", "whatever-123"}}.dump()));
    }
    const auto late = client.send("POST", "/functions/v1/password-reset-confirm",
                                  QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"password", "whatever-123"}}.dump()));
    EXPECT_EQ(late.status, 400);
}

TEST_F(FunctionsTest, SecretsStatusNeedsASignedInUser) {
    EXPECT_EQ(client.send("POST", "/functions/v1/secrets-status", "{}").status, 401);
    const auto reply = client.send("POST", "/functions/v1/secrets-status", "{}", {}, client.token("admin"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["secrets"]["smtp_password"], false);
    EXPECT_EQ(client.send("POST", "/functions/v1/no-such-function", "{}").status, 404);
}

}  // namespace
