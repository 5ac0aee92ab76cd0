// The payroll passcode functions against the running backend and its mail capture, each test with
// throw-away accounts of its own (mail limits and lock-outs are per user).
#include "backend_client.h"

#include <supabase_testing/backend_database.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QUuid>

namespace zelmo::backend_tests {
namespace {

using testing::BackendDatabase;

// A signed-in account made for one test; `token` is the access token its requests carry.
struct Account {
    QString email;
    QString userId;
    QByteArray token;
};

// Drives the passcode functions over HTTP as the app would, and uses direct queries for what HTTP
// does not offer: preparing an account, reading a mailed code, looking at stored rows or moving an
// expiry.
class PayrollPasscodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The codes can only be learned from the captured mail, so a running backend without the
        // capture directory is not enough.
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_MAIL_DIR")) {
            GTEST_SKIP() << "needs the running backend with its mail capture (source backend/run's env)";
        }
    }

    Account account(const QString& role = QStringLiteral("agent")) {
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString email = BackendDatabase::createAccount(password, QStringLiteral("Passcode Tester"), role);
        // Signs in with the new password right away, since the calls need the session's token and
        // the id comes with the same reply.
        const Json session = client
                                 .send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                       QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", password.toStdString()}}.dump()))
                                 .json();
        return {email, QString::fromStdString(session["user"]["id"].get<std::string>()),
                QByteArray::fromStdString(session["access_token"].get<std::string>())};
    }
    // An account that already has `passcode` and a confirmed recovery address.
    Account accountWithPasscode(const QString& passcode, const QString& recovery) {
        const Account who = account();
        // Writes the row directly instead of going through the mailed confirmation, which leaves
        // the user's mail limit unspent for the recovery under test. The bcrypt cost of 4 is the
        // lowest there is and keeps the setup quick.
        BackendDatabase::query("insert into internal.payroll_passcodes (user_id, passcode_hash, recovery_email, recovery_confirmed_at) "
                               "values ($1, crypt($2, gen_salt('bf', 4)), $3, now())",
                               {who.userId, passcode, recovery});
        return who;
    }
    // Random for each call, so the latest mail to an address belongs to the test that made it.
    static QString address() { return QStringLiteral("recovery-%1@zelmo.local").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)); }

    Reply call(const Account& who, const char* function, const Json& body) {
        return client.send("POST", QStringLiteral("/functions/v1/") + QLatin1String(function), QByteArray::fromStdString(body.dump()), {},
                           who.token);
    }
    // A reply without an error text gives an empty string, which matches none of the expected
    // messages.
    static std::string errorOf(const Reply& reply) { return reply.json().value("error", std::string()); }
    Json securityRow(const Account& who) {
        // The request names no user, so the row rules alone narrow the result. It is a list, with
        // the caller's row as its element when there is one.
        return client.send("GET", QStringLiteral("/rest/v1/payroll_security?select=*"), {}, {}, who.token).json();
    }

    BackendClient client;
};

// Walks through the setup in the order the function enforces: confirm a recovery address, set a
// passcode once, then unlock with it.
TEST_F(PayrollPasscodeTest, CreatingNeedsAConfirmedAddressAndNeverReplacesAPasscode) {
    const Account who = account();
    const QString recovery = address();
    const auto create = [&](Json body) { return call(who, "payroll-passcode-create", body); };

    EXPECT_EQ(errorOf(create({{"action", "set_passcode"}, {"passcode", "Tr0ub4dor"}})), "Confirm your recovery email first.");
    // The malformed address must not use up the one mail a minute, since the valid request right
    // after it has to succeed.
    EXPECT_EQ(create({{"action", "send_email_code"}, {"email", "not an address"}}).status, 400);
    // The address is sent with blanks around it, and the code is then looked up under the bare
    // address, so the function has to trim it.
    ASSERT_EQ(create({{"action", "send_email_code"}, {"email", " " + recovery.toStdString() + " "}}).status, 200);
    const QString code = BackendDatabase::latestResetCode(recovery);
    ASSERT_EQ(code.size(), 6) << "no confirmation mail arrived";
    EXPECT_EQ(create({{"action", "send_email_code"}, {"email", recovery.toStdString()}}).status, 429);  // one mail a minute

    // Picks a code that is certain to differ from the real one, even if that happens to be 000000.
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    EXPECT_EQ(errorOf(create({{"action", "confirm_email_code"}, {"code", wrong.toStdString()}})), "That code is invalid or has expired.");
    EXPECT_EQ(create({{"action", "confirm_email_code"}, {"code", code.toStdString()}}).status, 200);
    EXPECT_EQ(create({{"action", "confirm_email_code"}, {"code", code.toStdString()}}).status, 200);  // a retried confirmation
    // Compares the whole reply: exactly one row with these three columns, the address verified and
    // no passcode yet.
    EXPECT_EQ(securityRow(who), Json::parse(QStringLiteral(R"([{"user_id":"%1","has_passcode":false,"recovery_email_verified":true}])")
                                                .arg(who.userId)
                                                .toStdString()));

    // Every refusal of the gate's table, then its first acceptable passcode.
    QFile file(QStringLiteral(ZELMO_PASSCODE_RULE_CASES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray table = file.readAll();
    std::string accepted;
    // An entry without a refusal is only remembered here, not sent. Setting it inside the loop
    // would make the entries after it fail because a passcode exists, and not for their own
    // reason.
    for (const Json& c : Json::parse(table.begin(), table.end())) {
        const std::string passcode = c["passcode"].get<std::string>();
        if (c["refusal"].is_null()) {
            accepted = accepted.empty() ? passcode : accepted;
            continue;
        }
        SCOPED_TRACE(passcode);
        EXPECT_EQ(errorOf(create({{"action", "set_passcode"}, {"passcode", passcode}})), c["refusal"].get<std::string>());
    }
    ASSERT_EQ(create({{"action", "set_passcode"}, {"passcode", accepted}}).status, 200);
    const Reply again = create({{"action", "set_passcode"}, {"passcode", "Another1"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(errorOf(again), "You already have a payroll passcode.");
    EXPECT_EQ(securityRow(who)[0]["has_passcode"], true);
    const QString hash = BackendDatabase::query("select passcode_hash from internal.payroll_passcodes where user_id = $1", {who.userId})
                             .value(0)
                             .value(0);
    EXPECT_TRUE(hash.startsWith(QLatin1String("$2"))) << "not a bcrypt hash";
    EXPECT_FALSE(hash.contains(QString::fromStdString(accepted)));

    // The first passcode unlocks for the gateway's unlock lifetime (15 minutes).
    const Reply unlocked = call(who, "payroll-passcode-verify", {{"passcode", accepted}, {"device_fingerprint", nullptr}});
    ASSERT_EQ(unlocked.status, 200) << unlocked.body.constData();
    EXPECT_GE(unlocked.json()["token"].get<std::string>().size(), 32u);
    const QDateTime expiresAt = QDateTime::fromString(QString::fromStdString(unlocked.json()["expires_at"].get<std::string>()), Qt::ISODateWithMs);
    // 15 minutes are 900 seconds; the 60 allowed either way cover the request's own time and small
    // clock differences. An expires_at that does not parse gives 0 seconds and fails.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(expiresAt), 900, 60);
}

// Follows a lock-out from the wrong tries through the mailed code to the new passcode and the
// audit entries it leaves.
TEST_F(PayrollPasscodeTest, FiveWrongTriesLockUntilAMailedCodeResetsThePasscode) {
    const QString recovery = address();
    const Account who = accountWithPasscode(QStringLiteral("Start1234"), recovery);
    const auto verify = [&](const char* passcode) {
        return call(who, "payroll-passcode-verify", {{"passcode", passcode}, {"device_fingerprint", nullptr}});
    };
    // Four wrong tries answer 401. The fifth is itself answered with the lock, and from then on
    // the right passcode gets 429 too.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(verify("Wrong1234").status, 401);
    }
    const Reply locked = verify("Wrong1234");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(errorOf(locked), "Too many wrong passcodes. Try again in 15 minutes.");
    EXPECT_EQ(verify("Start1234").status, 429);

    // The reply is the same whether the address is on file or not; only the one on file gets mail.
    const Account other = accountWithPasscode(QStringLiteral("Other1234"), address());
    // Sent in capitals to show that case does not matter when the address is compared with the one
    // on file.
    const Reply known = call(who, "payroll-passcode-recover", {{"email", recovery.toUpper().toStdString()}});
    // The other account asks with an address that is on file, but not on its own.
    const Reply unknown = call(other, "payroll-passcode-recover", {{"email", recovery.toStdString()}});
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(known.body, unknown.body);
    const QString code = BackendDatabase::latestResetCode(recovery);
    ASSERT_EQ(code.size(), 6) << "no recovery mail arrived";
    // The first mail to this address belongs to the owner's request, so a second one could only
    // come from the other account's.
    EXPECT_FALSE(BackendDatabase::latestMail(recovery, 2, 500)) << "a code went to the address for another account";

    const auto reset = [&](const QString& c, const char* passcode) {
        return call(who, "payroll-passcode-reset", {{"code", c.toStdString()}, {"passcode", passcode}});
    };
    // The order matters: a weak passcode with the right code and then a wrong code must both leave
    // the real code usable for the reset that follows, which also sends it with blanks around it.
    EXPECT_EQ(errorOf(reset(code, "111111")), "That is too easy to guess.");
    EXPECT_EQ(reset(code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"), "NewPass99").status, 400);
    EXPECT_EQ(reset(QStringLiteral(" %1 ").arg(code), "NewPass99").status, 200);
    EXPECT_EQ(reset(code, "NewPass77").status, 400);  // single use
    // The old passcode gets 401 and no longer 429, so the reset has lifted the lock as well as
    // replaced the passcode.
    EXPECT_EQ(verify("Start1234").status, 401);
    EXPECT_EQ(verify("NewPass99").status, 200);

    // The recovery is on the audit log under its owner's name: the mailed code, then the passcode
    // set again (its hash and the code never recorded).
    const QList<QStringList> audit = BackendDatabase::query(
        "select action, user_id::text, coalesce(old_value::text, ''), new_value ->> 'email', new_value ->> 'has_passcode', "
        "new_value ? 'expires_at', position('$2' in coalesce(old_value::text, '') || new_value::text) = 0 "
        "from audit_logs where entity_type = 'payroll' and entity_id = $1 "
        "and action not in ('payroll_passcode_failed', 'unlock_payroll') order by created_at",
        {who.userId});
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit[0], (QStringList{"request_payroll_passcode_reset", who.userId, "", recovery, "", "t", "t"}));
    // Old value and email, at positions 2 and 3, are left out of the comparison for this entry.
    EXPECT_EQ(audit[1].mid(0, 2), (QStringList{"reset_payroll_passcode", who.userId}));
    EXPECT_EQ(audit[1].mid(4), (QStringList{"true", "f", "t"}));
}

// Checks the two ways a code ends apart from being used: too many wrong tries, and time.
TEST_F(PayrollPasscodeTest, AMailedCodeExpiresAndDiesAfterFiveWrongTries) {
    const QString recovery = address();
    const Account who = accountWithPasscode(QStringLiteral("Start1234"), recovery);
    ASSERT_EQ(call(who, "payroll-passcode-recover", {{"email", recovery.toStdString()}}).status, 200);
    const QString code = BackendDatabase::latestResetCode(recovery);
    ASSERT_EQ(code.size(), 6);
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 0; i < 5; ++i) {
        call(who, "payroll-passcode-reset", {{"code", wrong.toStdString()}, {"passcode", "NewPass99"}});
    }
    // The right code, refused because the five tries before it used up its attempts.
    EXPECT_EQ(call(who, "payroll-passcode-reset", {{"code", code.toStdString()}, {"passcode", "NewPass99"}}).status, 400);

    // A fresh code ten minutes on.
    BackendDatabase::query("update internal.payroll_passcode_codes set attempts = 0, expires_at = now() - interval '1 second' "
                           "where user_id = $1",
                           {who.userId});
    EXPECT_EQ(call(who, "payroll-passcode-reset", {{"code", code.toStdString()}, {"passcode", "NewPass99"}}).status, 400);
}

TEST_F(PayrollPasscodeTest, NoRoleReadsTheHashOrTheRecoveryDetails) {
    accountWithPasscode(QStringLiteral("Start1234"), address());  // someone else's row exists
    for (const char* role : {"super_admin", "admin", "agent", "member"}) {
        SCOPED_TRACE(role);
        const QByteArray token = client.token(QLatin1String(role));
        const auto get = [&](const char* path) { return client.send("GET", QLatin1String(path), {}, {}, token); };
        // The hash is not a column of payroll_security, so asking for it is an error (400). The
        // two tables asked for next live in the internal schema, which REST does not serve, hence
        // 404.
        EXPECT_EQ(get("/rest/v1/payroll_security?select=passcode_hash").status, 400);
        EXPECT_EQ(get("/rest/v1/payroll_passcodes?select=*").status, 404);
        EXPECT_EQ(get("/rest/v1/payroll_passcode_codes?select=*").status, 404);
        const Json rows = get("/rest/v1/payroll_security?select=*").json();
        ASSERT_TRUE(rows.is_array());
        // A role's account may or may not have a row of its own. Two rows would mean that someone
        // else's is visible.
        EXPECT_LE(rows.size(), 1u);
        for (const Json& row : rows) {
            // The three are user_id, has_passcode and recovery_email_verified; a further column
            // would show up here as a fourth.
            EXPECT_EQ(row.size(), 3u) << row.dump();
        }
        EXPECT_GE(client.send("POST", QStringLiteral("/rest/v1/payroll_security"), R"({"has_passcode": true})", {}, token).status, 400);
    }
}

}  // namespace
}  // namespace zelmo::backend_tests
