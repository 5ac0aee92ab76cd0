// The caller's own attendance procedures, the business day in the company's zone, the job that closes
// forgotten sessions, and the live set of timed-in users a supervisor watches.
#include "attendance/attendance_auto_close.h"
#include "attendance_fixture.h"
#include "phoenix_socket.h"

#include <base/manual_clock.h>
#include <db/pg_connection.h>
#include <testing/event_loop.h>

#include <QDateTime>

using zelmo::Json;
using zelmo::backend_tests::AttendanceTest;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;

namespace {

using AttendanceProceduresTest = AttendanceTest;

// An answer without a message gives an empty string, so the comparison fails readably where a
// plain lookup would throw.
std::string message(const Reply& reply) { return reply.json().value("message", std::string()); }

// agent2 stands by as the control: while the agent is timed in, agent2 must still have no session
// and nothing to close.
TEST_F(AttendanceProceduresTest, TimeInAndOutOpenAndCloseOnlyTheCallersSession) {
    const QString today = value(QStringLiteral("select internal.business_day_of(now())::text"));
    EXPECT_EQ(rpc("business_today", Json::object(), QStringLiteral("agent")).json(), today.toStdString());

    const Json none = rpc("current_attendance_session", Json::object(), QStringLiteral("agent")).json();
    // Having no open session is answered with an object whose id is null, not with a bare null or
    // an empty array, so a caller has to test the id.
    EXPECT_TRUE(none.is_object() && none["id"].is_null()) << none.dump();

    const Reply opened = rpc("attendance_time_in", Json{{"p_device", "Manual attendance"}}, QStringLiteral("agent"));
    ASSERT_EQ(opened.status, 200) << opened.body.constData();
    // Timing in answers with an array of rows, unlike current_attendance_session, which gives a
    // single object.
    const Json row = opened.json().at(0);
    EXPECT_EQ(row["user_id"], userId(QStringLiteral("agent")).toStdString());
    EXPECT_EQ(row["date"], today.toStdString());
    EXPECT_EQ(row["status"], "active");
    EXPECT_TRUE(row["time_out"].is_null());
    EXPECT_EQ(row["device_info"], "Manual attendance");
    EXPECT_FALSE(row["ip_address"].get<std::string>().empty());

    // A second press (say after a lost reply) is refused in words the app passes through.
    const Reply again = rpc("attendance_time_in", Json{{"p_device", "Manual attendance"}}, QStringLiteral("agent"));
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(message(again), "You are already timed in.");
    EXPECT_EQ(rpc("current_attendance_session", Json::object(), QStringLiteral("agent")).json()["id"], row["id"]);
    EXPECT_TRUE(rpc("current_attendance_session", Json::object(), QStringLiteral("agent2")).json()["id"].is_null());

    // The answer is the number of sessions closed: agent2 has none, the agent closes one, and a
    // repeat closes none without being an error.
    EXPECT_EQ(rpc("attendance_time_out", Json::object(), QStringLiteral("agent2")).json(), 0);
    EXPECT_EQ(rpc("attendance_time_out", Json::object(), QStringLiteral("agent")).json(), 1);
    EXPECT_EQ(rpc("attendance_time_out", Json::object(), QStringLiteral("agent")).json(), 0);
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    EXPECT_EQ(column(id, QStringLiteral("status")), QStringLiteral("completed"));
    EXPECT_EQ(column(id, QStringLiteral("total_hours")), QStringLiteral("0.00"));

    // Without a session nobody reaches the procedures.
    const Reply anonymous = client.send("POST", QStringLiteral("/rest/v1/rpc/attendance_time_in"), "{}");
    EXPECT_EQ(anonymous.status, 401);
}

TEST_F(AttendanceProceduresTest, BusinessDayFollowsTheCompanyZoneAndDayStart) {
    struct Case {
        const char* zone;
        int dayStart;
        const char* instant;
        const char* day;
    };
    // The expected days are the zone's local time less the start hour. 21:59:59Z is 05:59:59 in
    // Manila; six hours less is 23:59:59 on March 1, and one second later March 2 begins. With a
    // start at 23, 22:59 on January 1 still belongs to December 31.
    const Case cases[] = {
        {"Asia/Manila", 0, "2026-03-01 15:59:59Z", "2026-03-01"},
        {"Asia/Manila", 0, "2026-03-01 16:00:00Z", "2026-03-02"},
        {"Asia/Manila", 6, "2026-03-01 21:59:59Z", "2026-03-01"},  // 05:59 in Manila: still the day before
        {"Asia/Manila", 6, "2026-03-01 22:00:00Z", "2026-03-02"},
        {"America/Santiago", 0, "2022-09-11 03:59:59Z", "2022-09-10"},  // clocks skip 00:00 to 01:00
        {"America/Santiago", 0, "2022-09-11 04:00:00Z", "2022-09-11"},
        {"UTC", 23, "2026-01-01 22:59:00Z", "2025-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
        // The update stays in force after the case, so every case sets both values, and TearDown
        // puts the saved ones back.
        client.sql(QStringLiteral("update internal.attendance_settings set time_zone = '%1', day_start_hour = %2")
                       .arg(QLatin1String(c.zone))
                       .arg(c.dayStart));
        EXPECT_EQ(value(QStringLiteral("select internal.business_day_of('%1')::text").arg(QLatin1String(c.instant))), QLatin1String(c.day));
    }
    // The session's day is the business day of its time in, whatever the inserting side wrote.
    client.sql(QStringLiteral("update internal.attendance_settings set time_zone = 'Asia/Manila', day_start_hour = 0"));
    // 16:30Z is 00:30 on March 2 in Manila, while session() writes current_date, so the day read
    // back can't be the one inserted.
    const QString id = session(QStringLiteral("agent"), QStringLiteral("'2026-03-01 16:30Z'"), QStringLiteral("'2026-03-02 01:00Z'"));
    EXPECT_EQ(column(id, QStringLiteral("date")), QStringLiteral("2026-03-02"));
}

TEST_F(AttendanceProceduresTest, TheGatewayJobClosesSessionsOpenTooLongAtTwelveHours) {
    // The ages lie around the twelve-hour limit: 13 hours is left to the job, 14 hours is timed
    // out by its owner first, and 11 hours must survive the first run.
    const QString forgotten = session(QStringLiteral("agent"), QStringLiteral("now() - interval '13 hours'"));
    const QString late = session(QStringLiteral("agent4"), QStringLiteral("now() - interval '14 hours'"));
    const QString working = session(QStringLiteral("agent2"), QStringLiteral("now() - interval '11 hours'"));

    // Timing out before the job comes round closes the session where the job would have.
    EXPECT_EQ(rpc("attendance_time_out", Json::object(), QStringLiteral("agent4")).json(), 1);
    EXPECT_EQ(column(late, QStringLiteral("status")), QStringLiteral("auto_closed"));
    EXPECT_EQ(column(late, QStringLiteral("total_hours")), QStringLiteral("12.00"));

    zelmo::gateway::PgConnection db(client.authenticatorDb().toUtf8());
    db.open();
    zelmo::ManualClock clock(QDateTime::currentDateTimeUtc());
    zelmo::gateway::AttendanceAutoClose job(db, clock);
    // At least one, not exactly one: the fixture clears the demo accounts alone, so a session of
    // somebody else may be due as well.
    EXPECT_GE(job.run(), 1);

    EXPECT_EQ(column(forgotten, QStringLiteral("status")), QStringLiteral("auto_closed"));
    EXPECT_EQ(column(forgotten, QStringLiteral("auto_closed")), QStringLiteral("true"));
    EXPECT_EQ(column(forgotten, QStringLiteral("total_hours")), QStringLiteral("12.00"));
    // The session ends where the limit fell, about an hour before this run, and not at the moment
    // the job came round.
    EXPECT_EQ(value(QStringLiteral("select time_out = time_in + interval '12 hours' from attendance where id = '%1'").arg(forgotten)),
              QStringLiteral("t"));
    EXPECT_EQ(column(working, QStringLiteral("status")), QStringLiteral("active"));

    // The job's "now" is the gateway's clock: an hour later the second session goes too.
    clock.setNow(clock.now().addSecs(3600));
    EXPECT_GE(job.run(), 1);
    EXPECT_EQ(column(working, QStringLiteral("status")), QStringLiteral("auto_closed"));
}

TEST_F(AttendanceProceduresTest, ASupervisorWatchingFromYesterdaySeesAnotherUsersTimeIn) {
    // The window opens one business day back: a session started now falls inside it, one from
    // three days ago outside.
    const QString since = value(QStringLiteral("select (internal.business_day_of(now()) - 1)::text"));
    const QString old = session(QStringLiteral("agent2"), QStringLiteral("now() - interval '3 days'"),
                                QStringLiteral("now() - interval '3 days' + interval '8 hours'"));
    PhoenixSocket admin(client, QStringLiteral("1.0.0"));
    PhoenixSocket agent2(client, QStringLiteral("1.0.0"));
    const Json bindings = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "attendance"},
                                            {"filter", ("date=gte." + since).toStdString()}}});
    // Both sockets join before the changes below are made, and with the same filter, so what they
    // receive differs by the reader's rights alone.
    ASSERT_FALSE(admin.join(QStringLiteral("realtime:attendance"), client.token("admin"), bindings).is_null());
    ASSERT_FALSE(agent2.join(QStringLiteral("realtime:attendance"), client.token("agent2"), bindings).is_null());

    // A live change to a row outside the window; the date filter has to keep it from the admin.
    client.sql(QStringLiteral("update attendance set time_out = time_out + interval '1 minute' where id = '%1'").arg(old));
    const Reply opened = rpc("attendance_time_in", Json{{"p_device", "Manual attendance"}}, QStringLiteral("agent"));
    ASSERT_EQ(opened.status, 200);
    const Json id = opened.json().at(0)["id"];
    // A record without an id compares as null, which never equals the id of the opened session.
    const auto seen = [&id](const PhoenixSocket& socket) {
        for (const Json& change : socket.changes()) {
            if (change["record"].value("id", Json()) == id) {
                return true;
            }
        }
        return false;
    };
    // Returns as soon as the admin has the change, within 20 seconds at most. It also shows that
    // the stream delivers, without which the absences checked below would prove nothing.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return seen(admin); }, 20000));
    zelmo::testing::pumpUntil([] { return false; }, 300);  // let stray deliveries arrive
    EXPECT_FALSE(seen(agent2));  // another agent's row is not theirs to read
    for (const Json& change : admin.changes()) {
        EXPECT_NE(change["record"].value("id", Json()), old.toStdString());  // dated before the window
    }
}

}  // namespace
