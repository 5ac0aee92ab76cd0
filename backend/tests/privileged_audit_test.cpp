// The audit entries that privileged changes leave on the server: who made them and the values before
// and after, whichever client made the change.
#include "payroll_fixture.h"

#include <gtest/gtest.h>

namespace zelmo::backend_tests {
namespace {

// Looks up audit entries with SQL, newest first, so that a test can make a change through the API
// and then check what was recorded about it.
class PrivilegedAuditTest : public PayrollTest {
protected:
    // The newest entry of `action` about `entityId`: "area|author|old value|new value" (values as
    // JSON, the author as a caller's id), or "" when there is none.
    QString entry(const char* action, const QString& entityId) const {
        // concat_ws would leave out a null together with its separator, so each one is turned into
        // an empty text and the four places stay fixed. A creation then shows "||" after the
        // author, and a removal ends in "|".
        return value(QStringLiteral("select concat_ws('|', entity_type, coalesce(user_id::text, ''), coalesce(old_value::text, ''), "
                                    "coalesce(new_value::text, '')) from audit_logs "
                                    "where action = '%1' and entity_id = '%2' order by created_at desc limit 1")
                         .arg(QLatin1String(action), entityId));
    }
    // Counts the entries of every action, so an extra one under an unexpected name is noticed too.
    int entries(const QString& entityId) const {
        return count(QStringLiteral("select 1 from audit_logs where entity_id = '%1'").arg(entityId));
    }
    // A value of the recorded JSON of the newest entry, "old" or "new".
    QString recorded(const char* action, const QString& entityId, const char* side, const char* key) const {
        // The side picks the column old_value or new_value. The ->> operator returns text, which
        // is why callers compare with "false" or "4321.00" and not with JSON values.
        return value(QStringLiteral("select %3_value ->> '%4' from audit_logs where action = '%1' and entity_id = '%2' "
                                    "order by created_at desc limit 1")
                         .arg(QLatin1String(action), entityId, QLatin1String(side), QLatin1String(key)));
    }
};

TEST_F(PrivilegedAuditTest, SettingsChangesRecordTheSuperAdminAndTheValuesBeforeAndAfter) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    const QString admin = userId(QStringLiteral("super-admin"));
    // The single settings rows, each changed and put back.
    const struct {
        // changed is what the request sends and stored is how the entry shows it. They differ for
        // the spending limit: 4321 is sent, while the entry keeps the column's two decimals as
        // 4321.00.
        const char* table;
        const char* action;
        const char* column;
        Json changed;
        const char* stored;  // as the entry records it
    } settings[] = {
        {"smtp_settings", "update_smtp_settings", "from_name", "Audit probe", "Audit probe"},
        {"telnyx_settings", "update_telnyx_settings", "spend_limit", 4321, "4321.00"},
    };
    for (const auto& c : settings) {
        SCOPED_TRACE(c.table);
        const QString id = value(QStringLiteral("select id from %1 limit 1").arg(QLatin1String(c.table)));
        // The old value is read twice. This text is for comparing with the entry; the JSON below
        // keeps the type, so that a number is put back as a number and an empty column as null.
        // to_jsonb of a null is itself null, hence the coalesce to a text that can be parsed.
        const QString before = value(QStringLiteral("select %2 from %1 limit 1").arg(QLatin1String(c.table), QLatin1String(c.column)));
        const Json stored = Json::parse(
            value(QStringLiteral("select coalesce(to_jsonb(%2), 'null')::text from %1 limit 1").arg(QLatin1String(c.table), QLatin1String(c.column))).toStdString());
        const QString path = QStringLiteral("%1?id=eq.%2").arg(QLatin1String(c.table), id);
        ASSERT_EQ(outcome(rest("PATCH", path, Json{{c.column, c.changed}}, "super-admin")), 1);
        EXPECT_TRUE(entry(c.action, id).startsWith(QStringLiteral("settings|") + admin)) << entry(c.action, id).toStdString();
        EXPECT_EQ(recorded(c.action, id, "old", c.column), before);
        EXPECT_EQ(recorded(c.action, id, "new", c.column), QString::fromLatin1(c.stored));
        // The settings row outlives the test and may have entries from earlier runs, so the count
        // is compared with this one and not with a fixed number.
        const int afterChange = entries(id);
        // A save that changes nothing, and a refresh of the secret flags by the gateway, record nothing.
        ASSERT_EQ(outcome(rest("PATCH", path, Json{{c.column, c.changed}}, "super-admin")), 1);
        // The role is reset in the same call, so that later statements on this connection do not
        // run as service_role.
        client.sql(QStringLiteral("set role service_role; update %1 set updated_at = now(); reset role").arg(QLatin1String(c.table)));
        EXPECT_EQ(entries(id), afterChange);
        // Putting the value back is a change too and may be recorded, so it comes after the counts
        // are compared.
        ASSERT_EQ(outcome(rest("PATCH", path, Json{{c.column, stored}}, "super-admin")), 1);
    }

    // A permission override and an e-mail template are made, changed and removed.
    const QString route = QStringLiteral("/audit-probe-") + tag;
    const Reply made = rest("POST", QStringLiteral("feature_permissions"),
                            Json{{"role", "agent"}, {"route_path", route.toStdString()}, {"enabled", false}}, "super-admin");
    ASSERT_EQ(outcome(made), 1);
    const QString permission = QString::fromStdString(made.json()[0]["id"].get<std::string>());
    // The template needs a category to belong to. It is made with plain SQL because its own making
    // is not under test.
    const QString category = value(QStringLiteral("insert into booking_categories (name) values ('Audit %1') returning id").arg(tag));
    const Reply written = rest("POST", QStringLiteral("email_templates"),
                               Json{{"category_id", category.toStdString()}, {"subject", "Before"}}, "super-admin");
    ASSERT_EQ(outcome(written), 1);
    const QString templateId = QString::fromStdString(written.json()[0]["id"].get<std::string>());
    // key names the field that the change touches, before is its value at creation and after its
    // value from the change on.
    const struct {
        QString path;
        Json change;
        const char* area;
        const char* kind;
        QString id;
        const char* key;
        const char* before;
        const char* after;
    } rows[] = {
        {QStringLiteral("feature_permissions?id=eq.") + permission, Json{{"enabled", true}}, "settings", "permission", permission,
         "enabled", "false", "true"},
        {QStringLiteral("email_templates?id=eq.") + templateId, Json{{"subject", "After"}}, "email", "email_template", templateId,
         "subject", "Before", "After"},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.kind);
        // The action names are built from the kind, so "permission" gives create_permission,
        // update_permission and delete_permission.
        const QByteArray created = QByteArray("create_") + c.kind;
        const QByteArray updated = QByteArray("update_") + c.kind;
        const QByteArray deleted = QByteArray("delete_") + c.kind;
        // The empty place between the last two bars is the old value, which something newly made
        // does not have.
        EXPECT_TRUE(entry(created.constData(), c.id).startsWith(QString::fromLatin1(c.area) + QLatin1Char('|') + admin + QStringLiteral("||")));
        ASSERT_EQ(outcome(rest("PATCH", c.path, c.change, "super-admin")), 1);
        EXPECT_EQ(recorded(updated.constData(), c.id, "old", c.key), QString::fromLatin1(c.before));
        EXPECT_EQ(recorded(updated.constData(), c.id, "new", c.key), QString::fromLatin1(c.after));
        ASSERT_EQ(outcome(rest("DELETE", c.path, Json(), "super-admin")), 1);
        // The removal has to record the row as it last stood, so its old value is the one set by
        // the update and not the one from creation.
        EXPECT_EQ(recorded(deleted.constData(), c.id, "old", c.key), QString::fromLatin1(c.after));
        EXPECT_TRUE(entry(deleted.constData(), c.id).endsWith(QLatin1Char('|'))) << "no value after a removal";
    }
    // Comes last, once the loop has removed the template that refers to this category.
    client.sql(QStringLiteral("delete from booking_categories where id = '%1'").arg(category));
}

TEST_F(PrivilegedAuditTest, PayrollRunsRecordTheirMakingAndEveryMove) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    const QString admin = userId(QStringLiteral("super-admin"));
    const Reply made = rest("POST", QStringLiteral("payroll_runs"), Json{{"pay_period_id", period().toStdString()}}, "super-admin");
    ASSERT_EQ(outcome(made), 1);
    const QString runId = QString::fromStdString(made.json()[0]["id"].get<std::string>());
    EXPECT_TRUE(entry("create_payroll_run", runId).startsWith(QStringLiteral("payroll|") + admin + QStringLiteral("||")));
    // The request named only a pay period, so the status is the one the database gives a new run.
    EXPECT_EQ(recorded("create_payroll_run", runId, "new", "status"), "draft");

    const QString path = QStringLiteral("payroll_runs?id=eq.%1").arg(runId);
    // The order matters: each move starts from the status the one before it left, and that status
    // is what the entry must record as the old value.
    const struct {
        const char* status;
        const char* action;
        const char* before;
    } moves[] = {{"approved", "approve_payroll_run", "draft"}, {"paid", "mark_payroll_run_paid", "approved"}, {"locked", "lock_payroll_run", "paid"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.status);
        ASSERT_EQ(outcome(rest("PATCH", path, Json{{"status", move.status}}, "super-admin")), 1);
        EXPECT_TRUE(entry(move.action, runId).startsWith(QStringLiteral("payroll|") + admin));
        EXPECT_EQ(recorded(move.action, runId, "old", "status"), move.before);
        EXPECT_EQ(recorded(move.action, runId, "new", "status"), move.status);
    }
    // The approval time is set by the server during the move, and it has to appear in the same
    // entry as the new status.
    EXPECT_FALSE(recorded("approve_payroll_run", runId, "new", "approved_at").isEmpty());
    // One entry for the making and one for each of the three moves give four.
    EXPECT_EQ(entries(runId), 4) << "a move is one entry";

    // Runs the database's owner writes (the demo history) leave none.
    EXPECT_EQ(entries(run(QStringLiteral("paid"))), 0);
}

}  // namespace
}  // namespace zelmo::backend_tests
