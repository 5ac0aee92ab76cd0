// Each privileged change of the routing leaves exactly one audit entry, by its author, whichever way it
// reached the database: the application's own path (its procedure, its function, its REST write) or a
// hand-made REST request straight to the table.
#include "telephony_admin_fixture.h"

#include <QUuid>

#include <functional>

namespace zelmo::backend_tests {
namespace {

// Runs one table of routing changes in which each row names a request, the record it concerns and
// the action it must log. The audit trail of that record is read before and after the request, so
// what matters is the growth by one entry, not the total. The rows share groups, numbers and a
// call, and later rows work on what earlier ones created. The admin's profile belongs to the
// shared test accounts, so its number is noted in SetUp and put back in TearDown.
class RoutingAuditTest : public TelephonyAdminTest {
protected:
    // The base SetUp goes first, because the skip state and the tag tested here have to be settled
    // before the admin's line is read. A profile without a number is stored as empty text through
    // the coalesce.
    void SetUp() override {
        TelephonyAdminTest::SetUp();
        if (!IsSkipped() && !tag.isEmpty()) {
            m_adminLine = value(QStringLiteral("select coalesce(assigned_number_id::text, '') from profiles where id = '%1'")
                                    .arg(userId(QStringLiteral("admin"))));
        }
    }
    // Cleans up before the base TearDown, under the same tag that names the rows. QString::arg
    // leaves the doubled percent sign as it is, and LIKE treats two wildcards as one, so "Audit
    // <tag> page" and "Audit <tag> rest" both match. nullif turns the empty text from SetUp back
    // into null before the cast, as an empty string is no valid uuid.
    void TearDown() override {
        if (BackendClient::configured() && !tag.isEmpty()) {
            client.sql(QStringLiteral("delete from ring_groups where name like 'Audit %1%%'; "
                                      "delete from call_logs where to_number like '+1646%1%%'; "
                                      "update profiles set assigned_number_id = nullif('%2', '')::uuid where id = '%3'")
                           .arg(tag, m_adminLine, userId(QStringLiteral("admin"))));
        }
        TelephonyAdminTest::TearDown();
    }

    // The entries about `entity`, oldest first: "action author".
    QStringList entriesAbout(const QString& entity) const {
        // In SQL, joining text with null gives null, so the coalesce to "-" keeps an entry without
        // an author readable in a failure. Sorting by id after created_at gives entries with equal
        // times a fixed order, which the check of the last entry needs.
        QStringList entries;
        for (const QStringList& row : client.sql(QStringLiteral("select action || ' ' || coalesce(user_id::text, '-') from audit_logs "
                                                                "where entity_id = '%1' order by created_at, id")
                                                     .arg(entity))) {
            entries << row.value(0);
        }
        return entries;
    }

    // The admin's assigned_number_id as it was before the test, empty for none. The step that
    // writes straight to the profile overwrites it.
    QString m_adminLine;
};

// Both routes are held to the same result: a group created through save_ring_group and one
// inserted by REST must each log create_ring_group once, under the group's id and with the super
// admin as author.
TEST_F(RoutingAuditTest, EachChangeIsOneEntryWhetherMadeByTheApplicationOrStraightThroughRest) {
    account({1, 2});
    useTestProfiles();
    const QString superAdmin = userId(QStringLiteral("super-admin"));
    const std::string agent = userId(QStringLiteral("agent")).toStdString();
    const std::string admin = userId(QStringLiteral("admin")).toStdString();
    // The caller picks this id, so the group's entries can be looked up even before it exists. The
    // group inserted through REST gets its id from the reply instead, and restGroup holds it for
    // the later steps.
    const QString pageGroup = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString restGroup;
    // Sends the whole member list each time, so a member is added by passing a longer list and
    // removed by passing a shorter one. Name, strategy and time-out stay the same, which leaves
    // the members as the only difference between two saves.
    const auto saveGroup = [&](bool create, Json members) {
        return rpc("save_ring_group",
                   {{"p_id", pageGroup.toStdString()}, {"p_create", create}, {"p_name", ("Audit " + tag + " page").toStdString()},
                    {"p_strategy", "simultaneous"}, {"p_ring_timeout", 20}, {"p_is_active", true}, {"p_members", std::move(members)}},
                   QStringLiteral("super-admin"));
    };
    const auto member = [](const std::string& user, int priority) { return Json{{"user_id", user}, {"priority", priority}}; };
    // Fixes the caller, because the loop expects the super admin as the author of each entry.
    const auto superAdminRest = [&](const QByteArray& method, const QString& path, const Json& body) {
        return rest(method, path, body, QStringLiteral("super-admin"));
    };
    // Looks the id up on each call, since number 1 has no row until it is bought. The release step
    // calls it again after the change, so the row must still be found by its phone number then.
    const auto numberId = [&](int n) { return value(QStringLiteral("select id from phone_numbers where phone_number = '%1'").arg(number(n))); };
    // Builds one row per day from 0 to 6, with day 0 closed. All seven go out in a single request,
    // and the test still expects one entry, not seven.
    const auto week = [&](int n, const char* close) {
        Json rows = Json::array();
        for (int day = 0; day < 7; ++day) {
            rows.push_back({{"phone_number_id", numberId(n).toStdString()}, {"day_of_week", day}, {"open_time", "09:00:00"},
                            {"close_time", close}, {"is_closed", day == 0}, {"timezone", "America/New_York"}});
        }
        return rows;
    };
    // Filled in by the steps themselves, as is addedLine. The lambdas capture by reference, so an
    // entity read after the change sees the new id, while the read before it still gets an empty
    // one.
    QString ownCall;
    QString addedLine;

    // The order of the rows is part of the test: groups are created before their members change,
    // and numbers are added before they get hours, are assigned and are deleted. entity is a
    // function because several ids come into being only while the table runs.
    const struct {
        const char* what;
        std::function<Reply()> change;
        std::function<QString()> entity;
        const char* action;
    } changes[] = {
        {"ring group made on the routing page", [&] { return saveGroup(true, Json::array({member(agent, 1)})); }, [&] { return pageGroup; },
         "create_ring_group"},
        {"ring group made straight",
         [&] {
             const Reply made = superAdminRest("POST", QStringLiteral("ring_groups"), {{"name", ("Audit " + tag + " rest").toStdString()}});
             // A refused insert may answer with something other than an array. The id then stays
             // empty and the status check in the loop reports the failure.
             restGroup = QString::fromStdString(text(made.json().is_array() ? made.json()[0] : Json(), "id"));
             return made;
         },
         [&] { return restGroup; }, "create_ring_group"},
        {"member added on the page", [&] { return saveGroup(false, Json::array({member(agent, 1), member(admin, 2)})); },
         [&] { return pageGroup; }, "update_ring_group"},
        {"member added straight",
         [&] {
             // The row written is a membership, but the entry is expected under the group's id, as
             // it is when members change through the procedure.
             return superAdminRest("POST", QStringLiteral("ring_group_members"), {{"ring_group_id", restGroup.toStdString()}, {"user_id", agent}});
         },
         [&] { return restGroup; }, "update_ring_group"},
        {"member removed on the page", [&] { return saveGroup(false, Json::array({member(agent, 1)})); }, [&] { return pageGroup; },
         "update_ring_group"},
        {"member removed straight",
         [&] { return superAdminRest("DELETE", QStringLiteral("ring_group_members?ring_group_id=eq.") + restGroup, nullptr); },
         [&] { return restGroup; }, "update_ring_group"},
        {"number bought", [&] { return call(QStringLiteral("buy-number"), {{"phone_number", number(1).toStdString()}}); },
         [&] { return numberId(1); }, "add_number"},
        {"number added straight with its forwarding",
         [&] {
             // The forwarding is part of the same insert, so it must not add a routing entry of
             // its own beside add_number.
             const Reply added = superAdminRest("POST", QStringLiteral("phone_numbers"),
                                                {{"phone_number", number(2).toStdString()}, {"routing_type", "forward"},
                                                 {"forward_number", number(3).toStdString()}});
             // Kept in a variable because the last step for this number deletes its row, after
             // which a lookup by phone number would find nothing.
             addedLine = numberId(2);
             return added;
         },
         [&] { return addedLine; }, "add_number"},
        {"business hours saved on the page",
         [&] {
             // With merge-duplicates and on_conflict, a day that already has a row for this number
             // is updated instead of failing on the duplicate.
             return client.send("POST", QStringLiteral("/rest/v1/business_hours?on_conflict=phone_number_id,day_of_week"),
                                QByteArray::fromStdString(week(1, "17:00:00").dump()),
                                {{"Prefer", "resolution=merge-duplicates,return=representation"}}, token(QStringLiteral("super-admin")));
         },
         [&] { return numberId(1); }, "update_business_hours"},
        {"business hours changed straight",
         [&] {
             // The two filters pick day 3 of number 1, and 18:30 differs from the 17:00 saved just
             // before, so the row really changes.
             return superAdminRest("PATCH", QStringLiteral("business_hours?day_of_week=eq.3&phone_number_id=eq.") + numberId(1),
                                   {{"close_time", "18:30:00"}});
         },
         [&] { return numberId(1); }, "update_business_hours"},
        {"number given to a person on the numbers page",
         [&] { return superAdminRest("PATCH", QStringLiteral("phone_numbers?id=eq.") + numberId(1), {{"assigned_user_id", admin}}); },
         [&] { return numberId(1); }, "assign_number"},
        {"number given straight through the person's profile",
         [&] {
             // The profile is what gets written, yet the entry has to appear under the number that
             // was handed over.
             return superAdminRest("PATCH", QStringLiteral("profiles?id=eq.") + QString::fromStdString(admin),
                                   {{"assigned_number_id", addedLine.toStdString()}});
         },
         [&] { return addedLine; }, "assign_number"},
        {"number released", [&] { return call(QStringLiteral("release-number"), {{"phone_number_id", numberId(1).toStdString()}, {"confirm", true}}); },
         [&] { return numberId(1); }, "delete_number"},
        {"number deleted straight", [&] { return superAdminRest("DELETE", QStringLiteral("phone_numbers?id=eq.") + addedLine, nullptr); },
         [&] { return addedLine; }, "delete_number"},
        {"supervisor ends their own call from the live board",
         [&] {
             // The call is inserted inside the change, after the first reading of the entries. The
             // one entry allowed must therefore come from the hangup, and the insert itself must
             // log nothing.
             ownCall = value(QStringLiteral("insert into call_logs (user_id, direction, to_number, status) "
                                            "values ('%1', 'outbound', '%2', 'ringing') returning id")
                                 .arg(superAdmin, number(5)));
             return client.send("POST", QStringLiteral("/functions/v1/hangup-call"),
                                QByteArray::fromStdString(Json{{"call_log_id", ownCall.toStdString()}, {"from_live_board", true}}.dump()), {},
                                token(QStringLiteral("super-admin")));
         },
         [&] { return ownCall; }, "hangup_call"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QStringList before = entriesAbout(c.entity());
        const Reply reply = c.change();
        // Integer division accepts any success status: 201 / 100 and 204 / 100 are both 2, while
        // 404 / 100 is 4. The assertions end the test at the first failure, since later rows build
        // on earlier ones.
        ASSERT_EQ(reply.status / 100, 2) << reply.body.constData();
        const QStringList after = entriesAbout(c.entity());
        ASSERT_EQ(after.size(), before.size() + 1) << after.join(u',').toStdString();
        // Entries are sorted oldest first, so the last one is the entry just added, for example
        // "add_number" followed by the super admin's id.
        EXPECT_EQ(after.last(), QLatin1String(c.action) + QLatin1Char(' ') + superAdmin);
    }

    // The softphone closing the supervisor's own call is no supervision and records nothing.
    const QString softphoneCall = value(QStringLiteral("insert into call_logs (user_id, direction, to_number, status) "
                                                       "values ('%1', 'outbound', '%2', 'ringing') returning id")
                                            .arg(superAdmin, number(6)));
    // Same function, caller and kind of call as in the last row of the table, but without
    // from_live_board, so that flag alone decides whether an entry is written.
    const Reply closed = client.send("POST", QStringLiteral("/functions/v1/hangup-call"),
                                     QByteArray::fromStdString(Json{{"call_log_id", softphoneCall.toStdString()}}.dump()), {},
                                     token(QStringLiteral("super-admin")));
    ASSERT_EQ(closed.status, 200) << closed.body.constData();
    EXPECT_TRUE(entriesAbout(softphoneCall).isEmpty());
}

}  // namespace
}  // namespace zelmo::backend_tests
