// Row rules of business hours, ring groups, their members and holidays per caller, the time-zone
// check, an assignment taking the user's previous number off them and the routing that moves with a
// holder, against the running backend.
#include "routing_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::RoutingTest;

namespace {

// Adds the two request helpers the access checks need. byId narrows a request to one row, so the
// number of rows that come back tells whether the caller could reach it; anonymous sends the same
// request with no bearer token.
class RoutingRulesTest : public RoutingTest {
protected:
    static QString byId(const char* table, const QString& id) { return QLatin1String(table) + QStringLiteral("?select=id&id=eq.") + id; }
    // A REST call without a session (the project key only).
    Reply anonymous(const QByteArray& method, const QString& path, const Json& body) {
        // A null body is sent as no bytes at all, because dump() would turn it into the text
        // "null".
        return client.send(method, QStringLiteral("/rest/v1/") + path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                           {{"Prefer", "return=representation"}});
    }
};

// Walks one row of each routing table through every role. Reads expect 1 or 0 rows; a refused
// insert expects -403, while a refused update or delete expects 0, because the row is filtered out
// of the statement instead of raising an error.
TEST_F(RoutingRulesTest, SuperAdminsKeepRoutingAdminsReadItOthersSeeNothing) {
    const QString numberId = routedNumber(1, QStringLiteral("America/New_York"));
    // A second number without any hours, so the insert of day 2 below cannot meet an existing row
    // for the same number and day.
    const QString bare = routedNumber(2, QStringLiteral("America/New_York"));
    hours(numberId, {{1, "09:00", "17:00"}});
    // hours() returns nothing, so the id of its single row is read back for the requests by id.
    const QString hoursId = one(QStringLiteral("select id from business_hours where phone_number_id = '%1'").arg(numberId));
    const QString group = ringGroup(QStringLiteral("Rules"), {userId(QStringLiteral("agent2"))});
    const QString memberId = one(QStringLiteral("select id from ring_group_members where ring_group_id = '%1'").arg(group));
    const QString holidayId = holiday(QStringLiteral("2031-02-03"), numberId);
    // Rows made or renamed through the API keep the tag in their name, so the clean-up in
    // TearDown, which matches on it, removes them too.
    const std::string made = "Made " + tag.toStdString();

    const struct {
        const char* table;
        QString id;
        Json insert;
        Json update;
    } tables[] = {
        {"business_hours", hoursId, {{"phone_number_id", bare.toStdString()}, {"day_of_week", 2}}, {{"open_time", "08:00:00"}}},
        {"ring_groups", group, {{"name", made}}, {{"is_active", false}}},
        {"ring_group_members", memberId,
         {{"ring_group_id", group.toStdString()}, {"user_id", userId(QStringLiteral("agent3")).toStdString()}},
         {{"priority", 2}}},
        {"holidays", holidayId, {{"holiday_date", "2031-02-04"}, {"name", made}}, {{"name", "Renamed " + tag.toStdString()}}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const QString row = byId(t.table, t.id);
        const QString insert = QLatin1String(t.table) + QStringLiteral("?select=id");
        // The refused roles come first and super-admin last: the row must still be there,
        // unchanged, when each refusal is checked, and the one insert that succeeds must not come
        // before the refused ones that send the same body.
        const AccessRule rules[] = {
            {"admin", "GET", row, nullptr, 1},
            {"agent", "GET", row, nullptr, 0},
            {"member", "GET", row, nullptr, 0},
            {"admin", "POST", insert, t.insert, -403},
            {"agent", "POST", insert, t.insert, -403},
            {"member", "POST", insert, t.insert, -403},
            {"admin", "PATCH", row, t.update, 0},
            {"agent", "PATCH", row, t.update, 0},
            {"member", "PATCH", row, t.update, 0},
            {"admin", "DELETE", row, nullptr, 0},
            {"agent", "DELETE", row, nullptr, 0},
            {"member", "DELETE", row, nullptr, 0},
            {"super-admin", "GET", row, nullptr, 1},
            {"super-admin", "POST", insert, t.insert, 1},
            {"super-admin", "PATCH", row, t.update, 1},
        };
        expectRules(rules);
        // Without a session the answer is 401 for each method, unlike the 0 rows or 403 that a
        // signed-in caller without rights gets. The row still exists at this point, since the
        // deletes run after the loop.
        for (const QByteArray method : {"GET", "POST", "PATCH", "DELETE"}) {
            const Json body = method == "POST" ? t.insert : method == "PATCH" ? t.update : Json();
            const Reply reply = anonymous(method, method == "POST" ? insert : row, body);
            EXPECT_EQ(reply.status, 401) << method.constData() << " without a session";
        }
    }
    // Deleting last: a member row goes with its group.
    const AccessRule deletes[] = {
        {"super-admin", "DELETE", byId("ring_group_members", memberId), nullptr, 1},
        {"super-admin", "DELETE", byId("holidays", holidayId), nullptr, 1},
        {"super-admin", "DELETE", byId("business_hours", hoursId), nullptr, 1},
        {"super-admin", "DELETE", byId("ring_groups", group), nullptr, 1},
    };
    expectRules(deletes);
    // The member deleted by id was agent2. The agent3 row, which super-admin inserted in the loop,
    // is still there until the group is deleted, so a count of 0 shows that it went with the
    // group.
    EXPECT_EQ(count(QStringLiteral("select from ring_group_members where ring_group_id = '%1'").arg(group)), 0);

    // Numbers keep their rules: everyone reads the line they hold, only super admins change routing.
    exec(QStringLiteral("update phone_numbers set assigned_user_id = '%1', status = 'active' where id = '%2'")
             .arg(userId(QStringLiteral("agent4")), numberId));
    // The holder's read gives 1 row but the holder's update gives 0: holding a number opens it for
    // reading only. An admin reads it without holding it and is stopped at the update in the same
    // way.
    const AccessRule numbers[] = {
        {"agent4", "GET", byId("phone_numbers", numberId), nullptr, 1},
        {"member", "GET", byId("phone_numbers", numberId), nullptr, 0},
        {"admin", "GET", byId("phone_numbers", numberId), nullptr, 1},
        {"agent4", "PATCH", byId("phone_numbers", numberId), {{"routing_type", "voicemail"}}, 0},
        {"admin", "PATCH", byId("phone_numbers", numberId), {{"routing_type", "voicemail"}}, 0},
        {"super-admin", "PATCH", byId("phone_numbers", numberId), {{"routing_type", "voicemail"}}, 1},
    };
    expectRules(numbers);
}

TEST_F(RoutingRulesTest, OnlyZoneNamesAreKeptAndHoursReadAsWholeSeconds) {
    const QString numberId = routedNumber(1, QStringLiteral("America/New_York"));
    const QString row = QStringLiteral("phone_numbers?select=timezone&id=eq.") + numberId;
    // Postgres itself takes more than region names as a time zone, such as the abbreviation PST or
    // the POSIX form UTC+3, so these show that the column's check is stricter. The empty string is
    // refused as well.
    for (const char* zone : {"Mars/Olympus_Mons", "PST", "UTC+3", "", "posixrules"}) {
        SCOPED_TRACE(zone);
        const Reply reply = rest("PATCH", row, {{"timezone", zone}}, QStringLiteral("super-admin"));
        // 23514 is the SQLSTATE of a check violation; asking for the code makes sure that the
        // write failed on the rule and not for lack of rights.
        EXPECT_EQ(reply.json().value("code", std::string()), "23514") << reply.body.constData();
    }
    for (const char* zone : {"Asia/Manila", "Pacific/Honolulu", "UTC"}) {
        // The row is selected with timezone as its only column, so the whole reply can be
        // compared: one object with the zone just written.
        EXPECT_EQ(rest("PATCH", row, {{"timezone", zone}}, QStringLiteral("super-admin")).json(), (Json::array({{{"timezone", zone}}})));
    }

    // The week is written in one upsert on (number, day), twice: the second merges into the first.
    const QString upsert = QStringLiteral("business_hours?on_conflict=phone_number_id,day_of_week&select=day_of_week,open_time,close_time");
    const QByteArray superAdmin = client.token(QStringLiteral("super_admin"));
    // Posts seven rows in one request, days 0 to 6, with Sunday and Saturday closed. It goes
    // through client.send because the merge needs its own Prefer header; on_conflict in the path
    // names the key that the rows merge on.
    const auto week = [&](const char* open, const char* zone, const QByteArray& bearer) {
        Json rows = Json::array();
        for (int day = 0; day < 7; ++day) {
            rows.push_back({{"phone_number_id", numberId.toStdString()}, {"day_of_week", day}, {"open_time", open},
                            {"close_time", "17:30:00"}, {"is_closed", day == 0 || day == 6}, {"timezone", zone}});
        }
        return client.send("POST", QStringLiteral("/rest/v1/") + upsert, QByteArray::fromStdString(rows.dump()),
                           {{"Prefer", "return=representation,resolution=merge-duplicates"}}, bearer);
    };
    // An empty bearer stands for no session. This refusal comes first, so the week that follows
    // starts from a number without hours.
    EXPECT_EQ(week("09:00:00", "UTC", {}).status, 401);
    EXPECT_EQ(week("09:00:00", "Asia/Manila", superAdmin).json().size(), 7U);
    // The same seven keys again, now with a fraction of a second in the opening time, so this
    // request both merges and rounds.
    const Reply merged = week("08:15:00.6", "Asia/Manila", superAdmin);
    ASSERT_EQ(merged.json().size(), 7U) << merged.body.constData();
    // 08:15:00.6 reads back as 08:15:01: the fraction is rounded, where cutting it off would give
    // 08:15:00. Index 3 is day 3 because the rows come back in the order they were posted.
    EXPECT_EQ(merged.json()[3], (Json{{"day_of_week", 3}, {"open_time", "08:15:01"}, {"close_time", "17:30:00"}}));
    // Still 7 rows and not 14, so the second write updated the rows of the first.
    EXPECT_EQ(count(QStringLiteral("select from business_hours where phone_number_id = '%1'").arg(numberId)), 7);
    // The hours carry a zone of their own, and an unknown one is refused there with the same check
    // violation as on the number.
    EXPECT_EQ(week("09:00:00", "Asia/Atlantis", superAdmin).json().value("code", std::string()), "23514");
}

// A user holds one number at a time, and the link is kept on both sides: assigned_user_id on the
// number and assigned_number_id on the profile. The test writes either side and expects the other
// side, and the number given up, to follow.
TEST_F(RoutingRulesTest, AssigningANumberMovesTheUsersPreviousNumberOffThem) {
    const QString holder = userId(QStringLiteral("agent4"));
    const QString other = userId(QStringLiteral("admin3"));
    const QString group = ringGroup(QStringLiteral("Kept"));
    const QString first = routedNumber(1, QStringLiteral("UTC"));
    const QString second = routedNumber(2, QStringLiteral("UTC"));
    const QString grouped = routedNumber(3, QStringLiteral("UTC"));
    const QString fourth = routedNumber(4, QStringLiteral("UTC"));
    // Writes the holder alone, so a change of routing seen afterwards comes from the database and
    // not from the request.
    const auto assign = [&](const QString& numberId, const QString& userId) {
        return rest("PATCH", QStringLiteral("phone_numbers?select=id&id=eq.") + numberId, {{"assigned_user_id", userId.toStdString()}},
                    QStringLiteral("super-admin"));
    };
    const auto state = [&](const QString& numberId) {
        return exec(QStringLiteral("select coalesce(assigned_user_id::text, ''), routing_type, coalesce(routing_target::text, '') "
                                   "from phone_numbers where id = '%1'")
                        .arg(numberId))
            .value(0);
    };
    const auto profileNumber = [&](const QString& userId) {
        return one(QStringLiteral("select coalesce(assigned_number_id::text, '') from profiles where id = '%1'").arg(userId));
    };

    ASSERT_EQ(outcome(assign(first, holder)), 1);
    EXPECT_EQ(profileNumber(holder), first);
    const Reply moved = assign(second, holder);
    ASSERT_EQ(outcome(moved), 1) << moved.body.constData();
    // The first number rang its holder. Having lost them it has nobody to ring, so it falls back
    // to voicemail with no target.
    EXPECT_EQ(state(first), (QStringList{"", "voicemail", ""}));
    EXPECT_EQ(state(second), (QStringList{holder, "user", holder}));
    EXPECT_EQ(profileNumber(holder), second);

    // A number routed elsewhere only loses its holder.
    exec(QStringLiteral("update phone_numbers set assigned_user_id = '%1', routing_type = 'ring_group', routing_target = '%2' "
                        "where id = '%3'")
             .arg(other, group, grouped));
    // `other` holds the grouped number at this point, so giving them the fourth one takes them off
    // it; the ring group and its target must survive that.
    ASSERT_EQ(outcome(assign(fourth, other)), 1);
    EXPECT_EQ(state(grouped), (QStringList{"", "ring_group", group}));
    EXPECT_EQ(profileNumber(other), fourth);

    // Writing the same number again (an upsert by its digits) leaves it as it is.
    exec(QStringLiteral("insert into phone_numbers (phone_number, assigned_user_id) select phone_number, assigned_user_id "
                        "from phone_numbers where id = '%1' "
                        "on conflict (phone_number) do update set assigned_user_id = excluded.assigned_user_id")
             .arg(second));
    // The number being written is also the user's current one. Were it treated as the previous
    // number to be released, it would end here without a holder and on voicemail.
    EXPECT_EQ(state(second), (QStringList{holder, "user", holder}));

    // Written from the profile's side, the move is the same.
    exec(QStringLiteral("update profiles set assigned_number_id = '%1' where id = '%2'").arg(first, holder));
    // The holder had the second number until this write, so the two numbers trade places: the
    // second is released to voicemail and the first rings the holder again.
    EXPECT_EQ(state(second), (QStringList{"", "voicemail", ""}));
    EXPECT_EQ(state(first), (QStringList{holder, "user", holder}));
    // TearDown deletes the numbers but does not name the profiles, so the two users are taken off
    // their numbers here.
    exec(QStringLiteral("update profiles set assigned_number_id = null where id in ('%1', '%2')").arg(holder, other));
}

// A forward, in or out of hours, goes to a dialable number of its own: the routing dialog's rule, met
// by every write.
TEST_F(RoutingRulesTest, AForwardIsRefusedWithoutADialableNumberOfItsOwn) {
    // One number serves all the cases in turn. A refused write leaves nothing behind, so only the
    // last case, the accepted one, changes the row.
    const QString id = routedNumber(1, QStringLiteral("UTC"));
    const struct {
        const char* what;
        Json write;
        const char* refusal;  // a word of the message, or nothing when the write is taken
    } cases[] = {
        {"daytime forward without a number", {{"routing_type", "forward"}, {"forward_number", nullptr}}, "phone_numbers_forward_needs_number"},
        {"after-hours forward without a number", {{"after_hours_routing", "forward"}}, "phone_numbers_after_hours_forward_needs_number"},
        {"after-hours forward to an undialable number", {{"after_hours_routing", "forward"}, {"after_hours_forward_number", "+15550100"}},
         "Not a dialable number"},
        {"after-hours forward to its own number",
         {{"routing_type", "forward"}, {"forward_number", "+13125550188"}, {"after_hours_routing", "forward"},
          {"after_hours_forward_number", "+13125550177"}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = rest("PATCH", byId("phone_numbers", id), c.write, QStringLiteral("super-admin"));
        if (c.refusal) {
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(zelmo::backend_tests::text(reply.json(), "code"), "23514");
            // Every refusal here shares the code 23514, so the text in the body is what tells
            // which rule stopped the write.
            EXPECT_NE(reply.body.indexOf(c.refusal), -1) << reply.body.toStdString();
        } else {
            EXPECT_EQ(outcome(reply), 1);
        }
    }
    // The daytime and the after-hours forward are separate columns, and each has kept its own
    // number.
    EXPECT_EQ(exec(QStringLiteral("select forward_number, after_hours_forward_number from phone_numbers where id = '%1'").arg(id)).value(0),
              (QStringList{"+13125550188", "+13125550177"}));
}

// The write of the Assign dialog names the holder and the caller-ID name only; a number ringing one
// agent rings its new holder, and one routed to a group, a forward or voicemail by choice keeps it.
TEST_F(RoutingRulesTest, AnAssignmentMovesTheRoutingOfANumberRingingOneAgent) {
    const QString a = userId(QStringLiteral("agent4"));
    const QString b = userId(QStringLiteral("admin3"));
    const QString sales = ringGroup(QStringLiteral("Sales"), {userId(QStringLiteral("agent3"))});
    const struct {
        const char* what;
        // Voicemail by choice takes two updates. Giving a new number a holder makes it ring them,
        // so the first update sets the holder and the second puts the number back on voicemail
        // while it is held.
        QStringList before;  // owner-side updates of the number's holder and routing, in turn
        Json write;
        // Nulls are read as empty strings: {"", "voicemail", ""} is a number with no holder and no
        // target.
        QStringList after;  // holder, routing type, routing target
    } cases[] = {
        {"a shared line routed to a group, only named", {QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(sales)},
         {{"assigned_user_id", nullptr}, {"caller_id_name", "Zelmo"}}, {"", "ring_group", sales}},
        {"a group's line given to someone for caller ID", {QStringLiteral("routing_type = 'ring_group', routing_target = '%1'").arg(sales)},
         {{"assigned_user_id", a.toStdString()}}, {a, "ring_group", sales}},
        {"a forward changing hands",
         {QStringLiteral("assigned_user_id = '%1', routing_type = 'forward', forward_number = '+13125550199'").arg(a)},
         {{"assigned_user_id", b.toStdString()}}, {b, "forward", ""}},
        {"a line ringing its holder rings the next one",
         {QStringLiteral("assigned_user_id = '%1', routing_type = 'user', routing_target = '%1'").arg(a)},
         {{"assigned_user_id", b.toStdString()}}, {b, "user", b}},
        {"a line ringing its holder goes to voicemail without one",
         {QStringLiteral("assigned_user_id = '%1', routing_type = 'user', routing_target = '%1'").arg(a)}, {{"assigned_user_id", nullptr}},
         {"", "voicemail", ""}},
        {"voicemail for want of a holder rings the one it gets", {}, {{"assigned_user_id", a.toStdString()}}, {a, "user", a}},
        {"voicemail by choice stays",
         {QStringLiteral("assigned_user_id = '%1'").arg(a), QStringLiteral("routing_type = 'voicemail', routing_target = null")},
         {{"assigned_user_id", b.toStdString()}}, {b, "voicemail", ""}},
        {"a shared line ringing one agent rings the one it is given",
         {QStringLiteral("routing_type = 'user', routing_target = '%1'").arg(b)}, {{"assigned_user_id", a.toStdString()}},
         {a, "user", a}},
        {"a line ringing someone else goes to voicemail once nobody holds it",
         {QStringLiteral("assigned_user_id = '%1', routing_type = 'user', routing_target = '%2'").arg(a, b)}, {{"assigned_user_id", nullptr}},
         {"", "voicemail", ""}},
        {"a write changing the routing is taken as written", {},
         {{"assigned_user_id", a.toStdString()}, {"routing_type", "ring_group"}, {"routing_target", sales.toStdString()}},
         {a, "ring_group", sales}},
    };
    int n = 1;
    QString sharedLine;
    // The users pass from case to case: assigning one to a new number takes them off the number of
    // an earlier case, which has been checked by then. Each case has a fresh number, so no routing
    // is carried over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = routedNumber(n++, QStringLiteral("UTC"));
        for (const QString& assignments : c.before) {
            exec(QStringLiteral("update phone_numbers set %1 where id = '%2'").arg(assignments, id));
        }
        // Keeps the id of the first case only, the line routed to the group that nobody holds;
        // later assignments therefore do not touch it.
        sharedLine = sharedLine.isEmpty() ? id : sharedLine;
        ASSERT_EQ(outcome(rest("PATCH", byId("phone_numbers", id), c.write, QStringLiteral("super-admin"))), 1);
        EXPECT_EQ(exec(QStringLiteral("select coalesce(assigned_user_id::text, ''), routing_type, coalesce(routing_target::text, '') "
                                      "from phone_numbers where id = '%1'")
                           .arg(id))
                      .value(0),
                  c.after);
    }
    // Calls to the shared line still ring the group.
    EXPECT_EQ(destination(sharedLine, QStringLiteral("2026-07-13T15:00:00Z")).value(0), QStringLiteral("ring_group"));

    // After hours, a line that rang its holder rings the new one; one ringing someone else keeps them.
    const QString nights = routedNumber(n++, QStringLiteral("UTC"),
                                        QStringLiteral("assigned_user_id = '%1', routing_type = 'ring_group', routing_target = '%2', "
                                                       "after_hours_routing = 'user', after_hours_target = '%1'")
                                            .arg(a, sales));
    // 2026-07-13 is a Monday, day 1, and the number is in UTC. So 23:00Z falls after closing at
    // 17:00 and 15:00Z falls within hours.
    hours(nights, {{1, "09:00", "17:00"}});
    ASSERT_EQ(outcome(rest("PATCH", byId("phone_numbers", nights), {{"assigned_user_id", b.toStdString()}}, QStringLiteral("super-admin"))), 1);
    // The first two columns are the destination and its target. The request named the new holder
    // only, so the after-hours target moved from a to b by itself.
    EXPECT_EQ(destination(nights, QStringLiteral("2026-07-13T23:00:00Z")).mid(0, 2), (QStringList{"user", b}));
    // In hours the line still rings the group, so the change of holder moved only the part of the
    // routing that rang the old one.
    EXPECT_EQ(destination(nights, QStringLiteral("2026-07-13T15:00:00Z")).mid(0, 2), (QStringList{"ring_group", sales}));
    exec(QStringLiteral("update profiles set assigned_number_id = null where id in ('%1', '%2')").arg(a, b));
}

}  // namespace
