// The telephony settings row: who may read and write it, the values it refuses, and the columns only
// the server writes.
#include "telephony_admin_fixture.h"

namespace zelmo::backend_tests {
namespace {

using SettingsRulesTest = TelephonyAdminTest;

// Reading, changing, deleting and adding a second row are tried by role, and the row must still be
// there afterwards.
TEST_F(SettingsRulesTest, OnlySuperAdminsReadAndWriteTheOneRowAndNobodyDeletesIt) {
    const Json change{{"dlc_status", "pending"}};
    // The last value is the expected outcome: a number of rows, or a refusal's status with a minus
    // sign. An admin's read or change gives 0 and no error, because the row is simply not visible
    // to that role.
    const AccessRule rules[] = {
        {"super-admin", "GET", QStringLiteral("telnyx_settings?select=id"), nullptr, 1},
        {"admin", "GET", QStringLiteral("telnyx_settings?select=id"), nullptr, 0},
        {"agent", "GET", QStringLiteral("telnyx_settings?select=id"), nullptr, 0},
        {"member", "GET", QStringLiteral("telnyx_settings?select=id"), nullptr, 0},
        {"admin", "PATCH", QStringLiteral("telnyx_settings?id=not.is.null"), change, 0},
        {"agent", "PATCH", QStringLiteral("telnyx_settings?id=not.is.null"), change, 0},
        {"super-admin", "DELETE", QStringLiteral("telnyx_settings?id=not.is.null"), nullptr, -403},
        // One row only: a second is refused.
        {"super-admin", "POST", QStringLiteral("telnyx_settings"), Json{{"dlc_status", "pending"}}, -409},
    };
    expectRules(rules);
    EXPECT_EQ(count(QStringLiteral("select 1 from telnyx_settings")), 1);
}

TEST_F(SettingsRulesTest, RefusedValuesSaveNothingAndTheServerKeepsItsOwnColumns) {
    // The whole row as text, so the comparison after the refused changes also notices a column
    // that no request named.
    const QString before = value(QStringLiteral("select row_to_json(t)::text from telnyx_settings t"));
    for (const Json& body : {Json{{"recording_retention_days", 0}}, Json{{"spend_limit", -1}}, Json{{"default_caller_id", "12"}}}) {
        SCOPED_TRACE(body.dump());
        const Reply reply = rest("PATCH", QStringLiteral("telnyx_settings?id=not.is.null"), body, QStringLiteral("super-admin"));
        EXPECT_EQ(reply.status, 400);
        // 23514 is PostgreSQL's code for a violated check constraint, so it is the database that
        // refuses these values.
        EXPECT_EQ(reply.json().value("code", std::string()), "23514") << reply.body.constData();
    }
    // Even a super admin can't write these three columns through the table; the secrets-status
    // function sets them.
    for (const char* flag : {"api_key_set", "api_key_last_four", "webhook_key_set"}) {
        SCOPED_TRACE(flag);
        const Reply reply = rest("PATCH", QStringLiteral("telnyx_settings?id=not.is.null"), Json{{flag, nullptr}}, QStringLiteral("super-admin"));
        EXPECT_GE(reply.status, 400);
    }
    EXPECT_EQ(value(QStringLiteral("select row_to_json(t)::text from telnyx_settings t")), before);

    // Whoever the request names, the saver is the caller.
    const Reply saved = rest("PATCH", QStringLiteral("telnyx_settings?id=not.is.null"),
                             Json{{"recording_retention_days", 1}, {"spend_limit", 0}, {"updated_by", userId(QStringLiteral("agent")).toStdString()}},
                             QStringLiteral("super-admin"));
    // A retention of 1 and a limit of 0 are accepted, right next to the refused 0 and -1, which
    // pins down both lower bounds.
    ASSERT_EQ(outcome(saved), 1) << saved.body.constData();
    EXPECT_EQ(value(QStringLiteral("select updated_by from telnyx_settings")), userId(QStringLiteral("super-admin")));
}

TEST_F(SettingsRulesTest, SecretsStatusKeepsTheKeyFlagsInLineWithTheSecretFiles) {
    // The call matters for its side effect: it brings the flags in the settings row up to date,
    // and the query below reads them.
    ASSERT_EQ(call(QStringLiteral("secrets-status"), Json::object()).status, 200);
    EXPECT_EQ(client.sql(QStringLiteral("select api_key_set, api_key_last_four, webhook_key_set from telnyx_settings")).value(0),
              (QStringList{QStringLiteral("t"), QString::fromLatin1(kApiKey).right(4), QStringLiteral("t")}));
    // Removing the file does not touch the row by itself. The next call looks at the files again
    // and turns the stored flag from t to f.
    QFile::remove(QDir(gateway->stateDir()).filePath(QStringLiteral("secrets/TELNYX_WEBHOOK_KEY")));
    const Reply reply = call(QStringLiteral("secrets-status"), Json::object());
    EXPECT_EQ(reply.json()["secrets"]["telnyx_webhook_key"], false);
    EXPECT_EQ(value(QStringLiteral("select webhook_key_set from telnyx_settings")), QStringLiteral("f"));
}

}  // namespace
}  // namespace zelmo::backend_tests
