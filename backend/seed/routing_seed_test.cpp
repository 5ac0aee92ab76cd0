// The routing step's rows in the running backend's database (backend/run start, then source its env),
// inside a transaction that is rolled back: where calls to the demo lines go, the groups and holidays.
#include "routing_seed.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace zelmo::seed {
namespace {

// Each test works inside the transaction that SetUp opens and TearDown rolls back, so its rows
// leave nothing behind. That holds only while the code under test does not commit, which is why
// the test calls write(), which stays in the caller's transaction, and not run().
class RoutingSeedTest : public ::testing::Test {
protected:
    // GoogleTest still calls TearDown after a skip here, so m_db stays null until there is a
    // database to connect to.
    void SetUp() override {
        const QByteArray conninfo = qgetenv("ZELMO_BACKEND_DB");
        if (conninfo.isEmpty()) {
            GTEST_SKIP() << "backend not running";
        }
        m_db = std::make_unique<gateway::PgConnection>(conninfo);
        m_db->open();
        // Groups already present would change the listing of all groups that the test compares.
        if (m_db->exec(QStringLiteral("select 1 from public.ring_groups limit 1")).rows() > 0) {
            GTEST_SKIP() << "the database already has ring groups; the step only fills one without";
        }
        m_db->exec(QStringLiteral("begin"));
    }
    // After the second skip no transaction is open; PostgreSQL answers such a rollback with a
    // warning, not an error.
    void TearDown() override {
        if (m_db) {
            m_db->exec(QStringLiteral("rollback"));
        }
    }

    // The first `columns` values of the query's first row.
    QStringList row(const QString& query, int columns = 1) {
        const gateway::PgResult result = m_db->exec(query);
        QStringList values;
        // With no rows the list stays empty, so an unknown number fails the comparison instead of
        // reading past the result.
        for (int c = 0; result.rows() > 0 && c < columns; ++c) {
            values << result.text(0, c);
        }
        return values;
    }
    // Where a call to `number` goes at `instant`: the destination, the name of its target (a profile's
    // e-mail or a group's name) and whether the number is within its hours.
    QStringList destination(const char* number, const char* instant) {
        // The target may be a profile or a group, so both tables are left-joined and the one that
        // matches gives the name; voicemail matches neither and gives ''. is_open is read as
        // PostgreSQL's boolean text, t or f.
        return row(QStringLiteral("select d.destination, coalesce(p.email, g.name, ''), d.is_open "
                                  "  from public.phone_numbers n "
                                  "  cross join internal.routing_destination(n.id, '%2') d "
                                  "  left join public.profiles p on p.id = d.target_id "
                                  "  left join public.ring_groups g on g.id = d.target_id "
                                  " where n.phone_number = '%1'")
                       .arg(QLatin1String(number), QLatin1String(instant)),
                   3);
    }

    std::unique_ptr<gateway::PgConnection> m_db;
};

TEST_F(RoutingSeedTest, DemoLinesRingTheirGroupsAndPeopleByTheirHoursAndHolidays) {
    const RoutingOutcome outcome = RoutingSeed::write(*m_db, QDate(2026, 12, 15));
    EXPECT_EQ(outcome.groups, 3);
    EXPECT_EQ(outcome.numbers, 6);
    EXPECT_EQ(outcome.holidays, 3);

    const struct {
        const char* what;
        const char* number;
        const char* instant;
        QStringList expected;
    } cases[] = {
        {"main line on a Wednesday morning", "+12125550100", "2026-12-16T15:00:00Z", {"ring_group", "Sales", "t"}},
        {"main line in the evening", "+12125550100", "2026-12-16T23:00:00Z", {"voicemail", "", "f"}},
        {"main line on Christmas Day", "+12125550100", "2026-12-25T15:00:00Z", {"voicemail", "", "f"}},
        {"main line on New Year's Day", "+12125550100", "2027-01-01T15:00:00Z", {"voicemail", "", "f"}},
        {"west line on Friday night", "+13105550142", "2026-12-19T07:00:00Z", {"user", "agent2@zelmo.local", "t"}},
        {"west line on Saturday morning", "+13105550142", "2026-12-19T15:00:00Z", {"ring_group", "Support", "f"}},
        {"west line on New Year's night", "+13105550142", "2027-01-02T07:00:00Z", {"user", "agent2@zelmo.local", "t"}},
        {"toll-free line, always open", "+18885550163", "2026-12-25T15:00:00Z", {"ring_group", "Support", "t"}},
        {"agent's line", "+12125550111", "2026-12-16T03:00:00Z", {"user", "agent@zelmo.local", "t"}},
        {"super admin's line", "+12125550110", "2026-12-16T03:00:00Z", {"user", "super-admin@zelmo.local", "t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(destination(c.number, c.instant), c.expected);
    }

    EXPECT_EQ(row(QStringLiteral("select status from public.phone_numbers where phone_number = '+16465550187'")), QStringList{"pending"});
    // Joining a boolean with || spells out true or false, unlike the t and f above. Without the
    // coalesce the empty group's whole entry would be null and string_agg would drop it.
    EXPECT_EQ(row(QStringLiteral("select string_agg(g.name || ':' || g.strategy || ':' || g.is_active || ':' || "
                                 "                  coalesce((select string_agg(p.email, ',' order by m.priority) "
                                 "                              from public.ring_group_members m "
                                 "                              join public.profiles p on p.id = m.user_id "
                                 "                             where m.ring_group_id = g.id), ''), ' ' order by g.name) "
                                 "  from public.ring_groups g")),
              QStringList{"Night shift:round_robin:false: "
                          "Sales:simultaneous:true:agent@zelmo.local,agent2@zelmo.local,agent3@zelmo.local "
                          "Support:sequential:true:admin@zelmo.local,agent4@zelmo.local,agent2@zelmo.local"});
    // Seen from 15 December 2026, the last 4 July is in the same year and the New Year falls in
    // 2027.
    EXPECT_EQ(row(QStringLiteral("select string_agg(holiday_date || ' ' || name, ', ' order by holiday_date) from public.holidays")),
              QStringList{"2026-07-04 Independence Day, 2026-12-25 Christmas Day, 2027-01-01 New Year's Day"});
}

}  // namespace
}  // namespace zelmo::seed
