// Each action a super admin takes in the application leaves exactly one audit entry on the server: its
// author, what it was about by name, and the values before and after. Every action is sent as the
// application sends it (REST, a procedure or a function), marked with a user agent of its own, so its
// entries are told apart from those of tests running beside it.
#include "payroll_fixture.h"
#include "scratch_account.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>
#include <vector>

namespace zelmo::backend_tests {
namespace {

// Adds a super admin's marked requests to the payroll fixture. The permission rows, ring group,
// holiday, call and phone number made here carry the tag in their path, name or number, so
// TearDown finds them by pattern even when a test stopped halfway.
class AuditedActionsTest : public PayrollTest {
protected:
    void TearDown() override {
        // TearDown also runs after a test was skipped for want of a backend, when there is nothing
        // to connect to.
        if (BackendClient::configured()) {
            client.sql(QStringLiteral("delete from feature_permissions where route_path = '%1'; "
                                      "delete from ring_groups where name like 'Audit group %2%%'; "
                                      "delete from holidays where name like 'Audit day %2%%'; "
                                      "delete from call_logs where to_number like '+1646%2%%'; "
                                      "delete from phone_numbers where phone_number like '+1646%2%%'")
                           .arg(page(), tag));
        }
        PayrollTest::TearDown();
    }

    // The path is new to each tag, so the first permission switch meets a page that has no rows
    // yet.
    QString page() const { return QStringLiteral("/audit-probe-") + tag; }

    // A request of the super admin marked with `agent`.
    Reply send(const QByteArray& agent, const QByteArray& method, const QString& path, const Json& body) {
        // A null body is sent as no bytes at all, which is how the deletes call it. The Prefer
        // header makes REST answer with the written row, from which the holiday step takes its id;
        // the User-Agent is what the audit entry is later looked up by.
        return client.send(method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                           {{"Prefer", "return=representation"}, {"User-Agent", agent}}, token(QStringLiteral("super-admin")));
    }
    QString nameOf(const QString& who) { return value(QStringLiteral("select full_name from profiles where id = '%1'").arg(userId(who))); }
};

TEST_F(AuditedActionsTest, EachActionIsOneEntryNamingItsTargetWithValuesBeforeAndAfter) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    const QString admin = userId(QStringLiteral("super-admin"));
    const QString agent = userId(QStringLiteral("agent"));
    // The caller chooses the id of a ring group, so the table below can name it before the group
    // exists.
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString groupName = QStringLiteral("Audit group ") + tag;
    // The number and the call are written by plain SQL, without a probe's user agent, so making
    // them can't count as an entry of any action.
    const QString number = value(QStringLiteral("insert into phone_numbers (phone_number) values ('%1') returning id").arg(this->number(1)));
    const QString call = value(QStringLiteral("insert into call_logs (user_id, direction, to_number, status) "
                                              "values ('%1', 'outbound', '%2', 'ringing') returning id")
                                   .arg(agent, this->number(5)));
    const QString runId = run();
    const ScratchAccount scratch(client);
    const QString user = scratch.id();
    ASSERT_FALSE(user.isEmpty());
    const Json ringGroup = {{"p_id", group.toStdString()}, {"p_name", groupName.toStdString()}, {"p_strategy", "simultaneous"},
                            {"p_is_active", true}, {"p_members", Json::array({{{"user_id", agent.toStdString()}, {"priority", 1}}})}};
    // Creating and editing send the same body but for these two arguments; each call fills in a
    // copy and leaves ringGroup as it is.
    const auto saveGroup = [&](bool create, int ringTime) {
        Json arguments = ringGroup;
        arguments["p_create"] = create;
        arguments["p_ring_timeout"] = ringTime;
        return arguments;
    };
    const QString holidayName = QStringLiteral("Audit day ") + tag;
    // Empty until the step that adds the holiday stores the id the server gave it. The later
    // lambdas capture it by reference and so read the value of that moment.
    QString holiday;
    // The period has to be that of the run made by run(), since the entry names a payroll line by
    // person and period.
    const QString pay = nameOf(QStringLiteral("agent")) + QStringLiteral(", Pay period Jan 1 – Jan 15, 2031");

    struct Change {
        const char* key;
        QString before;  // as recorded, "" for none
        QString after;
    };
    struct Audited {
        const char* what;
        // Is handed the user agent to send, so that the loop can find the entry of exactly this
        // request.
        std::function<Reply(const QByteArray& agent)> act;
        const char* action;
        const char* area;
        // A function and not a string, because the ids of the permission rows, the payroll line
        // and the holiday don't exist until act has run.
        std::function<QString()> entity;  // the record the entry is about
        QString target;
        std::vector<Change> changes;
        // Compared by its hundreds: 200 also admits 201 and 204, and 401 any other 4xx.
        int answer = 200;  // the HTTP status class the action is answered with
    };
    // The inner lambda keeps a copy of the id, so it doesn't depend on the argument once this call
    // has returned.
    const auto known = [](const QString& id) { return [id] { return id; }; };
    // The order matters, as steps build on earlier ones: the group is made, edited, named by the
    // number and then removed; the holiday is added before it is deleted, and the payroll line
    // before it is changed.
    const Audited actions[] = {
        {"first permission switch of a page",
         [&](const QByteArray& ua) {
             // p_roles_now lists the roles that have the page before the switch. The agent is not
             // among them, hence the "false" recorded as the value before.
             return send(ua, "POST", QStringLiteral("/rest/v1/rpc/set_route_permission"),
                         {{"p_route_path", page().toStdString()}, {"p_role", "agent"}, {"p_enabled", true},
                          {"p_roles_now", Json::array({"super_admin", "admin"})}});
         },
         "update_permission", "settings",
         [&] { return value(QStringLiteral("select id from feature_permissions where route_path = '%1' and role = 'agent'").arg(page())); },
         QStringLiteral("Agent on ") + page(), {{"enabled", "false", "true"}, {"role", "agent", "agent"}}},
        {"next permission switch",
         [&](const QByteArray& ua) {
             // The list is empty this time, yet the value before is "true": once the page has
             // rows, they count and not the list.
             return send(ua, "POST", QStringLiteral("/rest/v1/rpc/set_route_permission"),
                         {{"p_route_path", page().toStdString()}, {"p_role", "admin"}, {"p_enabled", false}, {"p_roles_now", Json::array()}});
         },
         "update_permission", "settings",
         [&] { return value(QStringLiteral("select id from feature_permissions where route_path = '%1' and role = 'admin'").arg(page())); },
         QStringLiteral("Admin on ") + page(), {{"enabled", "true", "false"}, {"page", page(), page()}}},
        {"user deactivation",
         [&](const QByteArray& ua) {
             return send(ua, "POST", QStringLiteral("/functions/v1/create-user"),
                         {{"action", "set_active"}, {"user_id", user.toStdString()}, {"is_active", false}});
         },
         "deactivate_user", "user", known(user), value(QStringLiteral("select full_name from profiles where id = '%1'").arg(user)),
         {{"is_active", "true", "false"}}},
        {"ring group made",
         [&](const QByteArray& ua) { return send(ua, "POST", QStringLiteral("/rest/v1/rpc/save_ring_group"), saveGroup(true, 20)); },
         "create_ring_group", "routing", known(group), groupName,
         {{"ring_timeout", "", "20"}, {"members", "", QStringLiteral("[\"%1\"]").arg(nameOf(QStringLiteral("agent")))}}},
        {"ring group edited",
         [&](const QByteArray& ua) { return send(ua, "POST", QStringLiteral("/rest/v1/rpc/save_ring_group"), saveGroup(false, 35)); },
         "update_ring_group", "routing", known(group), groupName, {{"ring_timeout", "20", "35"}}},
        {"number routing",
         [&](const QByteArray& ua) {
             // The number was inserted without a ring timeout, so the 20 recorded before is the
             // one the database gave it. The entry puts the routing into words and names the
             // group, where the request holds an id.
             return send(ua, "PATCH", QStringLiteral("/rest/v1/phone_numbers?id=eq.") + number,
                         {{"ring_timeout", 45}, {"after_hours_routing", "ring_group"}, {"after_hours_target", group.toStdString()}});
         },
         "update_number_routing", "routing", known(number), this->number(1),
         {{"ring_timeout", "20", "45"}, {"after_hours", "As in business hours", QStringLiteral("Ring group ") + groupName}}},
        {"ring group removed",
         [&](const QByteArray& ua) {
             // The number stops naming it first, as the routing page asks.
             client.sql(QStringLiteral("update phone_numbers set after_hours_routing = null, after_hours_target = null where id = '%1'").arg(number));
             // The SQL update above carries no probe's user agent, so this step still counts a
             // single entry.
             return send(ua, "DELETE", QStringLiteral("/rest/v1/ring_groups?id=eq.") + group, Json());
         },
         "delete_ring_group", "routing", known(group), groupName, {{"name", groupName, ""}}},
        {"holiday added",
         [&](const QByteArray& ua) {
             // The reply is kept to take the new id from it; an error object is not an array, so a
             // null stands in for the row. A holiday without a phone number is recorded as
             // applying to "Every number".
             const Reply reply = send(ua, "POST", QStringLiteral("/rest/v1/holidays"),
                                      {{"holiday_date", "2031-12-25"}, {"name", holidayName.toStdString()}, {"phone_number_id", nullptr}});
             holiday = QString::fromStdString(text(reply.json().is_array() ? reply.json()[0] : Json(), "id"));
             return reply;
         },
         "create_holiday", "routing", [&] { return holiday; }, holidayName + QStringLiteral(" (Dec 25, 2031)"),
         {{"applies_to", "", "Every number"}, {"holiday_date", "", "2031-12-25"}}},
        {"holiday deleted",
         [&](const QByteArray& ua) { return send(ua, "DELETE", QStringLiteral("/rest/v1/holidays?id=eq.") + holiday, Json()); },
         "delete_holiday", "routing", [&] { return holiday; }, holidayName + QStringLiteral(" (Dec 25, 2031)"),
         {{"name", holidayName, ""}}},
        {"payroll line added",
         [&](const QByteArray& ua) {
             // 1000 basic pay and 250 bonus give a net pay of 1250.00, which the request doesn't
             // send; amounts are recorded with two decimals.
             return send(ua, "POST", QStringLiteral("/rest/v1/payroll_items?on_conflict=run_id,user_id"),
                         {{"run_id", runId.toStdString()}, {"user_id", agent.toStdString()}, {"basic_pay", 1000}, {"bonus", 250}});
         },
         "create_payroll_item", "payroll",
         [&] { return value(QStringLiteral("select id from payroll_items where run_id = '%1'").arg(runId)); }, pay,
         {{"basic_pay", "", "1000.00"}, {"net_pay", "", "1250.00"}}},
        {"payroll line changed",
         [&](const QByteArray& ua) {
             // Goes past send() because the Prefer header also has to ask for merging: with the
             // same run and user, the post then updates the line where a plain insert would
             // conflict. The gross pay becomes 1500 + 250 = 1750.00, and the run still has one
             // line, so looking it up by run alone is enough.
             return client.send("POST", QStringLiteral("/rest/v1/payroll_items?on_conflict=run_id,user_id"),
                                QByteArray::fromStdString(Json{{"run_id", runId.toStdString()}, {"user_id", agent.toStdString()},
                                                               {"basic_pay", 1500}, {"bonus", 250}}.dump()),
                                {{"Prefer", "resolution=merge-duplicates,return=representation"}, {"User-Agent", ua}},
                                token(QStringLiteral("super-admin")));
         },
         "update_payroll_item", "payroll",
         [&] { return value(QStringLiteral("select id from payroll_items where run_id = '%1'").arg(runId)); }, pay,
         {{"basic_pay", "1000.00", "1500.00"}, {"gross_pay", "1250.00", "1750.00"}}},
        {"wrong payroll passcode",
         [&](const QByteArray& ua) {
             // The request fails, but its entry has to remain, so the server must not undo it
             // along with the refusal. The record it is about is the super admin who tried.
             return send(ua, "POST", QStringLiteral("/functions/v1/payroll-passcode-verify"), {{"passcode", "Not-the-passcode-1"}});
         },
         "payroll_passcode_failed", "payroll", known(admin), nameOf(QStringLiteral("super-admin")), {{"outcome", "", "Wrong passcode"}}, 401},
        {"payroll unlocked",
         [&](const QByteArray& ua) {
             // No values are listed for this entry, so its action, area, author, record and target
             // name are what is checked.
             return send(ua, "POST", QStringLiteral("/functions/v1/payroll-passcode-verify"), {{"passcode", superAdminPasscode()}});
         },
         "unlock_payroll", "payroll", known(admin), nameOf(QStringLiteral("super-admin")), {}},
        {"ringing call ended",
         [&](const QByteArray& ua) {
             // The call was inserted as ringing and never answered, so hanging up records it as
             // canceled.
             return send(ua, "POST", QStringLiteral("/functions/v1/hangup-call"), {{"call_log_id", call.toStdString()}});
         },
         "hangup_call", "call", known(call), nameOf(QStringLiteral("agent")) + QStringLiteral(" with ") + this->number(5),
         {{"status", "ringing", "canceled"}}},
    };

    int n = 0;
    for (const Audited& c : actions) {
        SCOPED_TRACE(c.what);
        // The tag sets this run apart from others and the counter each action from the one before.
        const QByteArray ua = QStringLiteral("audit-probe-%1-%2").arg(tag).arg(++n).toUtf8();
        const Reply reply = c.act(ua);
        // Stops the whole test, as later steps would fail for want of what this one should have
        // made.
        ASSERT_EQ(reply.status / 100, c.answer / 100) << reply.body.constData();
        // Looked up by user agent alone, whatever the action, so a second entry under another name
        // would be caught too. The target name comes from the new values, or from the old ones
        // when there are no new ones, as after a deletion.
        const QList<QStringList> entries = client.sql(
            QStringLiteral("select action, entity_type, coalesce(entity_id, ''), coalesce(user_id::text, ''), "
                           "coalesce(new_value, old_value) ->> 'target_name', id "
                           "from audit_logs where user_agent = '%1'")
                .arg(QString::fromUtf8(ua)));
        ASSERT_EQ(entries.size(), 1) << "one action, one entry";
        const QStringList& entry = entries.first();
        EXPECT_EQ(entry.mid(0, 2), (QStringList{QString::fromLatin1(c.action), QString::fromLatin1(c.area)}));
        EXPECT_EQ(entry[2], c.entity());
        EXPECT_EQ(entry[3], admin);
        EXPECT_EQ(entry[4], c.target);
        for (const Change& change : c.changes) {
            SCOPED_TRACE(change.key);
            // A field that is missing and one recorded as empty both read as "", so a Change can't
            // tell them apart.
            const QStringList values = client.sql(QStringLiteral("select coalesce(old_value ->> '%1', ''), coalesce(new_value ->> '%1', '') "
                                                                 "from audit_logs where id = '%2'")
                                                      .arg(QLatin1String(change.key), entry[5]))
                                           .value(0);
            EXPECT_EQ(values, (QStringList{change.before, change.after}));
        }
    }
    // The first switch kept the built-in roles of the page; only the agent's changed.
    EXPECT_EQ(value(QStringLiteral("select string_agg(role || '=' || enabled, ' ' order by role) from feature_permissions "
                                   "where route_path = '%1'")
                        .arg(page())),
              "admin=false agent=true member=false super_admin=true");
}

TEST_F(AuditedActionsTest, OnlySuperAdminsSwitchPermissions) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "needs the running backend";
    }
    // Each caller tries to open the page to their own role, so being the one concerned gives no
    // right to switch it.
    for (const char* who : {"admin", "agent", "member"}) {
        SCOPED_TRACE(who);
        const Reply refused = rpc("set_route_permission", {{"p_route_path", page().toStdString()}, {"p_role", who}, {"p_enabled", true},
                                                          {"p_roles_now", Json::array()}},
                                  QString::fromLatin1(who));
        EXPECT_EQ(refused.status, 403) << refused.body.constData();
    }
    // A refused call must not leave behind even the rows for the other roles that a first switch
    // writes.
    EXPECT_EQ(count(QStringLiteral("select 1 from feature_permissions where route_path = '%1'").arg(page())), 0);
}

}  // namespace
}  // namespace zelmo::backend_tests
