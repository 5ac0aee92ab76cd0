// Row rules of the client sheet per caller: staff read, add and edit rows; admins add years, months
// and days and delete rows; any staff member removes spacers; members reach nothing; the column
// definitions and the history are the server's.
#include "client_sheet_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::ClientSheetTest;

namespace {

using ClientSheetRulesTest = ClientSheetTest;

// Each case names the caller, the method, the path, the body and the expected outcome: the number
// of rows answered, or the refusing HTTP status as a negative number. Hidden rows count as 0 and
// not as an error, so a PATCH or DELETE by someone who cannot see the row also expects 0.
TEST_F(ClientSheetRulesTest, EachRoleReachesOnlyWhatItMay) {
    const QString regular = row();
    const QString spacer = row(QStringLiteral("is_spacer"), QStringLiteral("true"));
    // Rows that cases try to delete are kept apart from the regular one, which the later PATCH and
    // history cases still need.
    const QString doomed = row();
    const QString mixedRegular = row();
    const QString mixedSpacer = row(QStringLiteral("is_spacer"), QStringLiteral("true"));
    // This edit makes the first entry in the row's history. The admin's later change of status
    // makes the second, which is why the admin's GET of the history expects 2.
    client.sql(QStringLiteral("update zelmo_clients set first_name = 'Edited' where id = '%1'").arg(regular));
    const std::string day = dayId.toStdString();
    const std::string month = monthId.toStdString();
    // The admin's PATCH sends this id as "updated_by" and must still succeed, so naming another
    // editor is not a refusal.
    const std::string agent2 = userId(QStringLiteral("agent2")).toStdString();

    // The short paths each select one known row of the test's own, so the expected counts do not
    // depend on demo data or on tests running at the same time.
    const QString y = QStringLiteral("zelmo_years?select=id&id=eq.") + yearId;
    const QString m = QStringLiteral("zelmo_months?select=id&id=eq.") + monthId;
    const QString d = QStringLiteral("zelmo_days?select=id&id=eq.") + dayId;
    const QString r = QStringLiteral("zelmo_clients?select=id&id=eq.") + regular;
    const QString h = QStringLiteral("zelmo_row_history?select=row_id&row_id=eq.") + regular;
    const QString c = QStringLiteral("zelmo_column_defs?select=id&column_key=eq.note_a");
    // No filter here, since this path is used for inserts. The select makes the answer hold the
    // inserted row, which can then be counted.
    const QString newDay = QStringLiteral("zelmo_days?select=id");
    // Builds the body for a new day in the test's March. date(6) in the year 2400 gives
    // "2400-03-6", without a leading zero, which Postgres still reads as the 6th. The 5th is taken
    // by the fixture's own day.
    const auto date = [&](int dayOfMonth) { return Json{{"month_id", month}, {"day_date", QStringLiteral("%1-03-%2").arg(year).arg(dayOfMonth).toStdString()}}; };
    // The order of the cases matters. The admin adds MAY first, so the super admin's identical
    // month conflicts with 409; with the 7th it is the other way round. In the same way the
    // admin's PATCH of status has to come before the history is counted. Refusals by permission
    // expect 403, while values the sheet does not accept, such as the row colour "pink" or a
    // number as highlight, expect 400.
    const AccessRule cases[] = {
        {"member", "GET", y, nullptr, 0},
        {"agent", "GET", y, nullptr, 0},  // the sheet's page is for admins and super admins
        {"agent", "POST", QStringLiteral("zelmo_years?select=id"), {{"year", year - 1}}, -403},
        {"member", "GET", m, nullptr, 0},
        {"agent", "GET", m, nullptr, 0},
        {"agent", "POST", QStringLiteral("zelmo_months?select=id"), {{"year_id", yearId.toStdString()}, {"name", "MAY"}, {"month_number", 5}, {"sort_order", 5}}, -403},
        {"admin", "POST", QStringLiteral("zelmo_months?select=id"), {{"year_id", yearId.toStdString()}, {"name", "MAY"}, {"month_number", 5}, {"sort_order", 5}}, 1},
        {"super-admin", "POST", QStringLiteral("zelmo_months?select=id"), {{"year_id", yearId.toStdString()}, {"name", "MAY"}, {"month_number", 5}, {"sort_order", 5}}, -409},
        {"member", "GET", d, nullptr, 0},
        {"agent", "GET", d, nullptr, 0},
        {"agent", "POST", newDay, date(6), -403},
        {"admin", "POST", newDay, date(6), 1},
        {"super-admin", "POST", newDay, date(7), 1},
        {"admin", "POST", newDay, date(7), -409},
        {"admin", "POST", newDay, Json{{"month_id", month}, {"day_date", QStringLiteral("%1-03-08").arg(year).toStdString()}, {"day_label", "x"}}, -403},
        {"admin", "DELETE", d, nullptr, -403},

        {"member", "GET", c, nullptr, 0},
        {"agent", "GET", c, nullptr, 0},
        {"super-admin", "PATCH", c, {{"label", "Renamed"}}, -403},
        {"super-admin", "POST", QStringLiteral("zelmo_column_defs?select=id"), {{"column_key", "mine"}, {"label", "Mine"}}, -403},

        {"member", "GET", r, nullptr, 0},
        {"agent", "GET", r, nullptr, 0},
        {"member", "POST", QStringLiteral("zelmo_clients?select=id"), {{"day_id", day}, {"is_spacer", false}, {"sort_order", 0}}, -403},
        {"agent", "POST", QStringLiteral("zelmo_clients?select=id"), {{"day_id", day}, {"is_spacer", false}, {"sort_order", 0}}, -403},
        {"admin", "POST", QStringLiteral("zelmo_clients?select=id"), {{"day_id", day}, {"is_spacer", false}, {"sort_order", 0}}, 1},
        {"member", "PATCH", r, {{"status", "Booked"}}, 0},
        {"agent", "PATCH", r, {{"status", "Booked"}}, 0},
        {"admin", "PATCH", r, {{"status", "Booked"}, {"updated_by", agent2}}, 1},
        {"admin", "PATCH", r, {{"primary_number_e164", "+12125550199"}}, -403},
        {"admin", "PATCH", r, {{"day_id", day}}, -403},
        {"admin", "PATCH", r, {{"row_color", "pink"}}, -400},
        {"admin", "PATCH", r, {{"cell_highlights", {{"status", 3}}}}, -400},

        {"member", "GET", h, nullptr, 0},
        {"agent", "GET", h, nullptr, 0},
        {"admin", "GET", h, nullptr, 2},
        {"admin", "POST", QStringLiteral("zelmo_row_history?select=id"), {{"row_id", regular.toStdString()}, {"changes", Json::object()}}, -403},
        {"admin", "DELETE", h, nullptr, -403},

        // Agents and members remove nothing, spacers included.
        {"agent", "DELETE", QStringLiteral("zelmo_clients?select=id&id=eq.") + doomed, nullptr, 0},
        {"member", "DELETE", QStringLiteral("zelmo_clients?select=id&id=eq.") + spacer, nullptr, 0},
        {"agent", "DELETE", QStringLiteral("zelmo_clients?select=id&id=in.(%1,%2)").arg(mixedRegular, mixedSpacer), nullptr, 0},
        {"agent2", "DELETE", QStringLiteral("zelmo_clients?select=id&id=eq.") + spacer, nullptr, 0},
        {"admin", "DELETE", QStringLiteral("zelmo_clients?select=id&id=eq.") + doomed, nullptr, 1},

        // The agent column offers every active staff member, also to agents.
        {"agent", "GET", QStringLiteral("profiles?select=id,full_name&is_active=eq.true&id=eq.") + QString::fromStdString(agent2), nullptr, 1},
    };
    expectRules(cases);
    // Looks in the table itself for the rows that must remain. mixedRegular was named in the
    // agent's delete together with a spacer, so its presence shows that the request removed
    // nothing of it, beyond the 0 that was answered.
    EXPECT_EQ(count(QStringLiteral("select 1 from zelmo_clients where id in ('%1', '%2')").arg(regular, mixedRegular)), 2);
}

// The request claims another creator than the caller, and the stored row must name the caller.
TEST_F(ClientSheetRulesTest, AdminsAddYearsStampedWithTheirOwnId) {
    int free = 0;
    // Searches upwards from the fixture's year for one not in the table. That year is at most
    // 2998, so there is at least one candidate; free stays 0 if each one is taken.
    for (int candidate = year + 1; candidate < 3000 && free == 0; ++candidate) {
        if (count(QStringLiteral("select 1 from zelmo_years where year = %1").arg(candidate)) == 0) {
            free = candidate;
        }
    }
    ASSERT_NE(free, 0);
    const QString superAdmin = userId(QStringLiteral("super-admin"));
    // The refused attempt comes first and must leave the year unused, or the admin's insert below
    // would conflict.
    EXPECT_EQ(outcome(rest("POST", QStringLiteral("zelmo_years?select=id"), {{"year", free}}, QStringLiteral("agent"))), -403);
    const Json created = rest("POST", QStringLiteral("zelmo_years?select=id,year"), {{"year", free}, {"created_by", superAdmin.toStdString()}},
                              QStringLiteral("admin"))
                             .json();
    // Stops here when the insert failed, because the lines below read created[0].
    ASSERT_TRUE(created.is_array() && created.size() == 1) << created.dump();
    EXPECT_EQ(created[0]["year"], free);
    const QString id = QString::fromStdString(created[0]["id"].get<std::string>());
    // The body named the super admin as "created_by", but the row must hold the admin who sent it.
    EXPECT_EQ(value(QStringLiteral("select created_by from zelmo_years where id = '%1'").arg(id)).toStdString(),
              userId(QStringLiteral("admin")).toStdString());
    // The same year a second time is a conflict, even for a super admin.
    EXPECT_EQ(rest("POST", QStringLiteral("zelmo_years?select=id"), {{"year", free}}, QStringLiteral("super-admin")).status, 409);
    // TearDown() removes just the fixture's year, so this second one has to go here.
    client.sql(QStringLiteral("delete from zelmo_years where id = '%1'").arg(id));
}

}  // namespace
