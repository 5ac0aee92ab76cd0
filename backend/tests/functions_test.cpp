/*
 * Drives the password reset, secrets status and mail settings endpoints over HTTP and checks each
 * effect from a second side: by SQL, in the mail that arrived, in the settings row or in the
 * gateway's log. The reset tests create accounts of their own with the current time in the
 * address, so runs don't collide. The settings row is shared by the whole backend, so a test that
 * changes it must write a name back at its end.
 */
#include "backend_client.h"
#include "scoped_secret.h"

#include <supabase_testing/backend_database.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::ScopedSecret;
using zelmo::testing::BackendDatabase;

namespace {

class FunctionsTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp, and gtest then leaves out the test body, so no test sends a
    // request without a configured backend.
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    BackendClient client;
};

// Order matters here: the code is read from the mail, tried wrong, used, reused, and only then is
// the rate limit provoked, because a refused request would bring no code to go on with.
TEST_F(FunctionsTest, PasswordResetFlowThroughMail) {
    // A throw-away account so the real seeded passwords stay as they are.
    const QString email = QStringLiteral("reset-%1@zelmo.local").arg(QDateTime::currentMSecsSinceEpoch());
    // The account goes in by SQL, already confirmed, with a bcrypt hash of cost 4 to keep the
    // hashing quick.
    client.sql(QStringLiteral("insert into auth.users (email, encrypted_password, email_confirmed_at) values "
                              "('%1', crypt('old-password', gen_salt('bf', 4)), now())").arg(email));
    const auto request = [&](const QString& address) {
        return client.send("POST", "/functions/v1/password-reset-request",
                           QByteArray::fromStdString(Json{{"email", address.toStdString()}}.dump()));
    };
    // Spaces and capitals are added on purpose: the mail is looked up below under the plain
    // lower-case address, so the endpoint has to normalise what it is given.
    const auto known = request(QStringLiteral("  ") + email.toUpper());
    const auto unknown = request(QStringLiteral("ghost-%1").arg(email));
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(known.body, unknown.body);  // no account enumeration

    const auto mail = BackendDatabase::latestMail(email);
    ASSERT_TRUE(mail) << "no reset mail arrived in ZELMO_MAIL_DIR";
    EXPECT_EQ(mail->subject, "Password reset code");
    const QString code = BackendDatabase::latestResetCode(email);
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(BackendDatabase::latestMail(QStringLiteral("ghost-%1").arg(email), 1, 300));
    // Only the %1 in '%%1%' is replaced, so code 123456 gives like '%123456%'. An empty result
    // means that no stored hash contains the readable code.
    EXPECT_TRUE(client.sql(QStringLiteral("select 1 from auth.password_reset_codes where code_hash like '%%1%'").arg(code)).isEmpty());

    const auto confirm = [&](const QString& c, const char* password) {
        return client.send("POST", "/functions/v1/password-reset-confirm",
                           QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", c.toStdString()}, {"password", password}}.dump()));
    };
    // The wrong code must differ from the real one, which could itself be 000000.
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    const auto bad = confirm(wrong, "new-password-1");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json()["code"], "invalid_code");
    EXPECT_TRUE(bad.json()["error"].is_string());
    // This also shows that one wrong attempt leaves the code usable.
    EXPECT_EQ(confirm(code, "new-password-1").status, 200);
    EXPECT_EQ(confirm(code, "new-password-2").status, 400);  // single use

    // Signing in with the first new password proves that the reset took effect and that the
    // refused second confirm did not replace it.
    const auto signIn = client.send("POST", "/auth/v1/token?grant_type=password",
                                    QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", "new-password-1"}}.dump()));
    EXPECT_EQ(signIn.status, 200);

    // Requests for one address are rate-limited (still without telling whether it exists).
    int limited = 0;
    // With the request at the start of the test this makes five for the address, so the test needs
    // a limit that refuses at least one of five.
    for (int i = 0; i < 4; ++i) {
        limited += request(email).status == 429 ? 1 : 0;
    }
    EXPECT_GT(limited, 0);
}

// Complements the reset test, where one wrong code did no harm: after five wrong ones even the
// right code must answer 400.
TEST_F(FunctionsTest, WrongCodesBurnTheCode) {
    const QString email = QStringLiteral("burn-%1@zelmo.local").arg(QDateTime::currentMSecsSinceEpoch());
    client.sql(QStringLiteral("insert into auth.users (email, encrypted_password, email_confirmed_at) values "
                              "('%1', crypt('old-password', gen_salt('bf', 4)), now())").arg(email));
    client.send("POST", "/functions/v1/password-reset-request", QByteArray::fromStdString(Json{{"email", email.toStdString()}}.dump()));
    const QString code = BackendDatabase::latestResetCode(email);
    ASSERT_EQ(code.size(), 6);
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 0; i < 5; ++i) {
        client.send("POST", "/functions/v1/password-reset-confirm",
                    QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", wrong.toStdString()}, {"password", "whatever-123"}}.dump()));
    }
    const auto late = client.send("POST", "/functions/v1/password-reset-confirm",
                                  QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"password", "whatever-123"}}.dump()));
    EXPECT_EQ(late.status, 400);
}

// The secret files are read on every call; their values never reach a reply, a row or the log.
TEST_F(FunctionsTest, SecretsStatusFollowsTheSecretFilesAndKeepsTheSettingsFlag) {
    EXPECT_EQ(client.send("POST", "/functions/v1/secrets-status", "{}").status, 401);
    EXPECT_EQ(client.send("POST", "/functions/v1/no-such-function", "{}").status, 404);

    // A fresh random value means that a match in a reply or in the log can only come from this
    // run.
    const QByteArray value = "smtp-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret(QStringLiteral("SMTP_PASSWORD"), std::nullopt);
    const QByteArray agent = client.token("agent");
    const QByteArray superAdmin = client.token("super_admin");
    // Reads the flag from the function and then from the settings row, requires both to agree, and
    // checks both replies for the secret's text. The agent may ask for the status, but the row is
    // read as super admin.
    const auto status = [&] {
        const auto reply = client.send("POST", "/functions/v1/secrets-status", "{}", {}, agent);
        EXPECT_EQ(reply.status, 200);
        EXPECT_FALSE(reply.body.contains(value));
        const auto row = client.send("GET", "/rest/v1/smtp_settings?select=*", {}, {}, superAdmin);
        EXPECT_FALSE(row.body.contains(value));
        EXPECT_EQ(row.json().size(), 1u);
        EXPECT_EQ(row.json()[0]["password_set"], reply.json()["secrets"]["smtp_password"]);
        return reply.json()["secrets"]["smtp_password"].get<bool>();
    };
    EXPECT_FALSE(status());
    // The file gets a trailing newline, while the searches use the bare value and so match with or
    // without it.
    secret.set(value + "\n");
    EXPECT_TRUE(status());
    secret.set(std::nullopt);
    EXPECT_FALSE(status());

    QFile log(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("gateway.log")));
    // The check must stop here if the log can't be opened, since an empty read would contain no
    // secret and pass.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(value));
}

TEST_F(FunctionsTest, OnlySuperAdminsSeeAndChangeTheMailSettingsAndNeverTheFlag) {
    const auto read = [&](const char* role) {
        return client.send("GET", "/rest/v1/smtp_settings?select=id,host,password_set", {}, {}, client.token(role)).json();
    };
    EXPECT_EQ(read("admin"), Json::array());
    EXPECT_EQ(read("agent"), Json::array());
    const Json row = read("super_admin");
    ASSERT_EQ(row.size(), 1u);
    const QString filter = QStringLiteral("/rest/v1/smtp_settings?id=eq.%1").arg(QString::fromStdString(row[0]["id"].get<std::string>()));
    // With this header a PATCH answers the rows it changed, so an empty array below means that the
    // filter reached none for that role.
    const BackendClient::Headers prefer{{"Prefer", "return=representation"}};

    EXPECT_EQ(client.send("PATCH", filter, R"({"from_name":"Nope"})", prefer, client.token("admin")).json(), Json::array());
    EXPECT_GE(client.send("PATCH", filter, R"({"password_set":true})", prefer, client.token("super_admin")).status, 400);
    const auto renamed = client.send("PATCH", filter, R"({"from_name":"Zelmo Desk"})", prefer, client.token("super_admin"));
    EXPECT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.json()[0]["from_name"], "Zelmo Desk");
    // Leaves the shared row with a regular sender name instead of the test's.
    client.send("PATCH", filter, R"({"from_name":"Zelmo Call Center"})", prefer, client.token("super_admin"));
}

}  // namespace
