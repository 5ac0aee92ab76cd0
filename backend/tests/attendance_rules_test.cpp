// Who reads and corrects attendance rows, what a correction may change, and the audit entry it leaves.
#include "attendance_fixture.h"

#include <QDateTime>

using zelmo::Json;
using zelmo::backend_tests::AttendanceTest;
using zelmo::backend_tests::Reply;

namespace {

using AttendanceRulesTest = AttendanceTest;

TEST_F(AttendanceRulesTest, EachRoleReachesOnlyWhatItMay) {
    // Three sessions of three owners: a finished one of the agent, an open one of the member, and
    // an open one of agent4, who is the outsource agent among them.
    const QString agents = session(QStringLiteral("agent"), QStringLiteral("now() - interval '9 hours'"), QStringLiteral("now() - interval '1 hour'"));
    const QString members = session(QStringLiteral("member"), QStringLiteral("now() - interval '2 hours'"));
    session(QStringLiteral("agent4"), QStringLiteral("now() - interval '3 hours'"));
    const QString a = QStringLiteral("attendance?select=id&id=eq.") + agents;
    const QString m = QStringLiteral("attendance?select=id&id=eq.") + members;
    // The reads are held to these three owners, so sessions of other accounts can't change the
    // expected counts.
    const QString users = QStringLiteral("user_id=in.(%1,%2,%3)")
                              .arg(userId(QStringLiteral("agent")), userId(QStringLiteral("member")), userId(QStringLiteral("agent4")));
    const QString mine = QStringLiteral("attendance?select=id&") + users;
    // The name after the first exclamation mark is the foreign key to join by, which is needed
    // when more than one key links the two tables.
    const QString outsource =
        QStringLiteral("attendance?select=id,profiles!attendance_user_id_fkey!inner(agent_type)&profiles.agent_type=eq.outsource&") + users;
    // 2020 lies before the time in of nine hours ago. An admin may write this column, so the
    // refusal is a 400 about the value and not a 403 about the right.
    const Json fix{{"time_out", "2020-01-01T00:00:00Z"}, {"correction_reason", "Forgot"}};
    // A change that is valid by itself, so whether it is saved depends on the role alone.
    const Json reason{{"correction_reason", "Typo"}};
    const Json insert{{"user_id", userId(QStringLiteral("agent")).toStdString()}, {"date", "2026-01-01"},
                      {"time_in", "2026-01-01T01:00:00Z"}, {"status", "active"}};
    // The last number is the count of rows reached, or the refusing HTTP status with a minus sign.
    // An agent patching their own session gets 0, not -403: the request is accepted but finds no
    // row it may change.
    const AccessRule cases[] = {
        {"agent", "GET", mine, nullptr, 1},
        {"member", "GET", mine, nullptr, 1},
        {"agent2", "GET", mine, nullptr, 0},
        {"admin", "GET", mine, nullptr, 3},
        {"super-admin", "GET", mine, nullptr, 3},
        // The type filter works through the inner join: rows whose profile does not match drop out.
        {"admin", "GET", outsource, nullptr, 1},

        {"agent", "PATCH", a, reason, 0},
        {"member", "PATCH", m, reason, 0},
        {"admin", "PATCH", a, {{"status", "active"}}, -403},
        {"admin", "PATCH", a, {{"total_hours", 99}}, -403},
        {"admin", "PATCH", a, {{"user_id", userId(QStringLiteral("agent2")).toStdString()}}, -403},
        {"admin", "PATCH", a, reason, 1},
        {"super-admin", "PATCH", m, reason, 1},
        {"admin", "PATCH", a, fix, -400},

        {"admin", "POST", QStringLiteral("attendance?select=id"), insert, -403},
        {"agent", "POST", QStringLiteral("attendance?select=id"), insert, -403},
        {"super-admin", "DELETE", a, nullptr, -403},
        {"agent", "DELETE", a, nullptr, -403},
    };
    expectRules(cases);
    // The refused deletes are checked in the table too: the agent's row is still there.
    EXPECT_EQ(count(QStringLiteral("select 1 from attendance where id = '%1'").arg(agents)), 1);
}

TEST_F(AttendanceRulesTest, ACorrectionRecomputesTheSessionAndIsAudited) {
    // 01:00Z to 13:00Z is exactly twelve hours, the 12.00 expected below as the audited old value.
    const QString id = session(QStringLiteral("agent"), QStringLiteral("'2026-03-02 01:00Z'"), QStringLiteral("'2026-03-02 13:00Z'"));
    // session() stores a finished session as 'completed', so the state the job leaves behind is
    // written by hand.
    client.sql(QStringLiteral("update attendance set status = 'auto_closed', auto_closed = true where id = '%1'").arg(id));
    const QString path = QStringLiteral("attendance?select=id,status,total_hours,correction_reason&id=eq.") + id;

    struct Refusal {
        Json body;
        const char* message;
    };
    // The second body sends a time in alone, 14:00Z, and is measured against the stored time out
    // of 13:00Z: the row is judged as it would stand, not by the fields sent. A reason of spaces
    // counts as none.
    const Refusal refusals[] = {
        {{{"time_out", "2026-03-02T01:00:00Z"}, {"correction_reason", "Forgot"}}, "That time out is not after the time in."},
        {{{"time_in", "2026-03-02T14:00:00Z"}, {"correction_reason", "Forgot"}}, "That time out is not after the time in."},
        {{{"time_out", "2026-03-02T09:00:00Z"}, {"correction_reason", "   "}}, "That correction needs a reason."},
        {{{"time_out", "2026-03-02T09:00:00Z"}}, "That correction needs a reason."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.body.dump());
        const Reply reply = rest("PATCH", path, refusal.body, QStringLiteral("admin"));
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json().value("message", std::string()), refusal.message);
    }
    // Neither the refused requests nor the plain SQL update above left an entry, so the one read
    // below belongs to the saved correction.
    EXPECT_EQ(count(QStringLiteral("select 1 from audit_logs where entity_id = '%1'").arg(id)), 0);

    // 7 h 25 min 59 s: the seconds fall away, 445 / 60 = 7.4166… rounds to 7.42.
    const Reply saved = rest("PATCH", path,
                             {{"time_in", "2026-03-02T01:00:00Z"}, {"time_out", "2026-03-02T08:25:59Z"}, {"correction_reason", "  Forgot to time out "}},
                             QStringLiteral("admin"));
    ASSERT_EQ(saved.status, 200) << saved.body.constData();
    const Json row = saved.json().at(0);
    // The request sent no status; the correction itself moved it from auto_closed to completed.
    EXPECT_EQ(row["status"], "completed");
    EXPECT_EQ(row["total_hours"], 7.42);
    // Spaces around the reason are cut before it is stored, and the audit entry below holds the
    // trimmed text as well.
    EXPECT_EQ(row["correction_reason"], "Forgot to time out");
    EXPECT_EQ(column(id, QStringLiteral("auto_closed")), QStringLiteral("true"));  // history keeps that the job closed it

    // The times are cast and compared inside the query, so the way the audit JSON writes them
    // doesn't matter; each comparison comes back as 't'. If there is no entry, value(0) gives an
    // empty list and the check fails without indexing past the end.
    const QStringList audit = client.sql(QStringLiteral("select action, user_id, old_value->>'status', old_value->>'total_hours', "
                                                        "new_value->>'total_hours', new_value->>'correction_reason', "
                                                        "(old_value->>'time_out')::timestamptz = '2026-03-02 13:00Z', "
                                                        "(new_value->>'time_out')::timestamptz = '2026-03-02 08:25:59Z' "
                                                        "from audit_logs where entity_type = 'attendance' and entity_id = '%1'")
                                             .arg(id))
                                  .value(0);
    EXPECT_EQ(audit, (QStringList{QStringLiteral("attendance_correction"), userId(QStringLiteral("admin")), QStringLiteral("auto_closed"),
                                  QStringLiteral("12.00"), QStringLiteral("7.42"), QStringLiteral("Forgot to time out"), QStringLiteral("t"),
                                  QStringLiteral("t")}));

    // Correcting only the time in of an open session keeps it open and hourless.
    const QString open = session(QStringLiteral("agent2"), QStringLiteral("now() - interval '2 hours'"));
    // The time in moves from two hours ago to three. The time is in UTC, so its ISO text ends in Z
    // and the server can't take it for local time.
    const Reply moved = rest("PATCH", QStringLiteral("attendance?select=status,total_hours,time_out&id=eq.") + open,
                             {{"time_in", QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).toString(Qt::ISODate).toStdString()},
                              {"correction_reason", "Started earlier"}},
                             QStringLiteral("super-admin"));
    ASSERT_EQ(moved.status, 200) << moved.body.constData();
    // The select names exactly these three columns, so the whole row can be compared at once,
    // nulls included.
    EXPECT_EQ(moved.json().at(0), (Json{{"status", "active"}, {"total_hours", nullptr}, {"time_out", nullptr}}));
}

// A correction leaves a session that could have happened: over after it began, nothing in the future,
// no longer than the job lets a session stay open. A row that broke this before can be mended.
TEST_F(AttendanceRulesTest, ACorrectionCannotInflateASessionButCanMendOne) {
    // Whole minutes, as the dialog picks them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seconds are cut, so 10:15:42 becomes 10:15:00 and at(0) is never ahead of the moment the
    // test read the clock.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
    const auto at = [&](qint64 minutesFromNow) { return minute.addSecs(minutesFromNow * 60).toString(Qt::ISODate).toStdString(); };
    // 23:20 two days ago puts an hour's shift across midnight, while 23 hours later is 22:20
    // yesterday. Even the longest case is then in the past, so it is refused for its length and
    // not for lying in the future.
    const QDateTime dayBefore(now.date().addDays(-2), QTime(23, 20), Qt::UTC);
    const auto overnight = [&](qint64 minutes) { return dayBefore.addSecs(minutes * 60).toString(Qt::ISODate).toStdString(); };
    const char* notAfter = "That time out is not after the time in.";
    const char* tooLong = "That shift is longer than 12 hours, the longest a session may last.";

    struct Case {
        const char* name;
        // A body without a time out, as in the case of a time in an hour ahead, leaves the session
        // open, so there is no end to compare with and the future check has to catch it.
        Json body;
        const char* refusal;  // none: saved
        // The column as text, with two decimals. From at(-60) to at(1) is 61 minutes, and 61 / 60
        // = 1.0166… rounds to 1.02. As at(0) has its seconds cut, at(1) is at most a minute ahead.
        const char* hours;
    } const cases[] = {
        {"out before in on the same day", {{"time_in", overnight(0)}, {"time_out", overnight(-60)}}, notAfter, nullptr},
        {"out on the next day", {{"time_in", overnight(0)}, {"time_out", overnight(60)}}, nullptr, "1.00"},
        {"in in the future", {{"time_in", at(60)}}, "That time in is in the future.", nullptr},
        {"out in the future", {{"time_in", at(-60)}, {"time_out", at(60)}}, "That time out is in the future.", nullptr},
        {"out a minute ahead: a desk clock running fast", {{"time_in", at(-60)}, {"time_out", at(1)}}, nullptr, "1.02"},
        {"as long as the job allows", {{"time_in", overnight(0)}, {"time_out", overnight(12 * 60)}}, nullptr, "12.00"},
        {"longer than the job allows", {{"time_in", overnight(0)}, {"time_out", overnight(23 * 60)}}, tooLong, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an open session of its own, so a correction that was saved has no
        // effect on the next case.
        const QString id = session(QStringLiteral("agent"), QStringLiteral("now() - interval '3 hours'"));
        Json body = c.body;
        body["correction_reason"] = "Forgot";
        const Reply reply = rest("PATCH", QStringLiteral("attendance?select=total_hours&id=eq.") + id, body, QStringLiteral("admin"));
        if (c.refusal) {
            EXPECT_EQ(reply.status, 400) << reply.body.constData();
            EXPECT_EQ(reply.json().value("message", std::string()), c.refusal);
            // A null reads back as an empty string, so this shows that the refused correction left
            // the session open.
            EXPECT_EQ(column(id, QStringLiteral("time_out")), QString());
        } else {
            ASSERT_EQ(reply.status, 200) << reply.body.constData();
            EXPECT_EQ(column(id, QStringLiteral("total_hours")), QString::fromLatin1(c.hours));
        }
        client.sql(QStringLiteral("delete from attendance where id = '%1'").arg(id));
    }

    // The row an earlier correction inflated (23 h, ending tomorrow) still reads; touching only its
    // reason is refused, and putting the time out back on the right day mends it.
    const QString wrong = session(QStringLiteral("agent"), QStringLiteral("now() - interval '1 hour'"), QStringLiteral("now()"));
    // With this role PostgreSQL doesn't fire ordinary triggers, so the row can be given values
    // that a normal update would be refused. An hour before now to 22 hours after it makes the 23.
    client.sql(QStringLiteral("set session_replication_role = replica; "
                              "update attendance set time_out = now() + interval '22 hours', total_hours = 23 where id = '%1'")
                   .arg(wrong));
    const QString path = QStringLiteral("attendance?select=total_hours&id=eq.") + wrong;
    const Reply read = rest("GET", path, nullptr, QStringLiteral("admin"));
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.json().at(0)["total_hours"], 23.0);
    // No time is sent, yet the stored ones are judged again. The row is both too long and ends
    // ahead of now; the message shows that the future check answers first.
    const Reply reasonOnly = rest("PATCH", path, {{"correction_reason", "Typo"}}, QStringLiteral("admin"));
    EXPECT_EQ(reasonOnly.status, 400);
    EXPECT_EQ(reasonOnly.json().value("message", std::string()), "That time out is in the future.");
    // Both times and the reason go in one request, since the row is judged as it would stand
    // afterwards. From at(-60) to at(0) is sixty whole minutes, hence exactly 1.0.
    const Reply mended = rest("PATCH", path,
                              {{"time_in", at(-60)}, {"time_out", at(0)}, {"correction_reason", "Out was on the wrong day"}},
                              QStringLiteral("admin"));
    ASSERT_EQ(mended.status, 200) << mended.body.constData();
    EXPECT_EQ(mended.json().at(0)["total_hours"], 1.0);
}

}  // namespace

// The bounds of a session hold on the table, whoever writes: a supervisor's PATCH through REST and the
// owner's own SQL (which the procedures, the job and any bulk write run as) meet the same refusals.
TEST_F(AttendanceRulesTest, EveryWritePathMeetsTheSessionBounds) {
    const char* tooLong = "That shift is longer than 12 hours, the longest a session may last.";
    // Meant for a session left without a time out: there is no length to measure, so its age
    // counts, as when one from 2020 is opened again.
    const char* reopened = "That session would have been open longer than 12 hours, the longest a session may last.";
    const char* noReason = "That correction needs a reason.";
    struct Case {
        const char* name;
        // Both times are inserted as they stand here before the change is tried, and each starting
        // session is itself within the bounds.
        const char* timeIn;  // the session as it stands, UTC
        const char* timeOut;
        // Column names with their new values. Each value has to be null or a string, because the
        // SQL path below reads it with get<std::string>() and puts it between quotes without
        // escaping.
        Json change;
        // 11:00 to 00:02 is the time at UTC+8: 03:00Z to 16:02Z is 13 hours 2 minutes, over the
        // limit. 01:00Z to 13:00Z is exactly twelve hours and is saved, so the limit itself still
        // counts as allowed.
        const char* refusal;  // none: saved
    } const cases[] = {
        {"clearing the time out of a session from 2020", "2020-01-01 08:00Z", "2020-01-01 16:00Z", {{"time_out", nullptr}}, reopened},
        {"a time in in 4713 BC", "2026-03-02 01:00Z", "2026-03-02 09:00Z", {{"time_in", "4713-11-24 00:00:00+00 BC"}},
         "That time in is not a date a session can have."},
        {"a time out at infinity", "2026-03-02 01:00Z", "2026-03-02 09:00Z", {{"time_out", "infinity"}},
         "That time out is not a date a session can have."},
        {"11:00 to 00:02 the next day", "2026-03-02 03:00Z", "2026-03-02 09:00Z",
         {{"time_in", "2026-03-02T03:00:00Z"}, {"time_out", "2026-03-02T16:02:00Z"}}, tooLong},
        {"a reason of a zero-width space", "2026-03-02 01:00Z", "2026-03-02 09:00Z", {{"correction_reason", "\u200b"}}, noReason},
        {"a reason of joiners, marks and spaces", "2026-03-02 01:00Z", "2026-03-02 09:00Z",
         {{"correction_reason", " \u200d\u2060\ufeff\u200e\u3000 "}}, noReason},
        {"exactly the longest shift", "2026-03-02 01:00Z", "2026-03-02 09:00Z", {{"time_out", "2026-03-02T13:00:00Z"}}, nullptr},
    };
    for (const Case& c : cases) {
        // Each path gets a freshly inserted session, so neither sees what the other did to the
        // row.
        for (const bool rest_ : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (rest_ ? " (REST PATCH by an admin)" : " (the owner's SQL)"));
            const QString id = session(QStringLiteral("agent"), QStringLiteral("'%1'").arg(QLatin1String(c.timeIn)),
                                       QStringLiteral("'%1'").arg(QLatin1String(c.timeOut)));
            QString refusal;
            if (rest_) {
                Json body = c.change;
                // An admin's correction is refused without a reason, which would hide the bound
                // being tested, so one is filled in unless the case brings its own. The SQL path
                // gets no such filling: there the longest shift is saved without a reason, while a
                // blank reason that is written is still refused.
                if (!body.contains("correction_reason")) {
                    body["correction_reason"] = "Fixed";
                }
                const Reply reply = rest("PATCH", QStringLiteral("attendance?id=eq.") + id, body, QStringLiteral("admin"));
                // Both paths end in one string: the message of a refusal, or empty for saved. A
                // status other than 400, 200 or 204 is kept as its number, so an unexpected 403 or
                // 500 can't pass for a saved change.
                refusal = reply.status == 400 ? QString::fromStdString(reply.json().value("message", std::string()))
                                              : reply.status == 204 || reply.status == 200 ? QString() : QString::number(reply.status);
            } else {
                QStringList sets;
                for (const auto& [column, v] : c.change.items()) {
                    sets << QStringLiteral("%1 = %2").arg(QString::fromStdString(column),
                                                          v.is_null() ? QStringLiteral("null")
                                                                      : QStringLiteral("'%1'").arg(QString::fromStdString(v.get<std::string>())));
                }
                // The function turns the error of a refused update into text, so the SQL path
                // yields a message just as REST does; the exception block also rolls the update
                // back. It lives in the connection's temporary schema and is created without "or
                // replace", so each attempt needs a connection that doesn't have it yet.
                refusal = value(QStringLiteral("create function pg_temp.attempt() returns text language plpgsql as $$ begin "
                                               "update attendance set %1 where id = '%2'; return ''; "
                                               "exception when others then return sqlerrm; end $$; select pg_temp.attempt()")
                                    .arg(sets.join(QStringLiteral(", ")), id));
            }
            EXPECT_EQ(refusal, QString::fromUtf8(c.refusal ? c.refusal : ""));
            if (c.refusal) {
                // A refusal must also leave the row alone. The stored time out is compared as a
                // timestamptz, so its text format plays no part.
                EXPECT_EQ(value(QStringLiteral("select time_out = '%1'::timestamptz from attendance where id = '%2'")
                                    .arg(QLatin1String(c.timeOut), id)),
                          QStringLiteral("t"));
            }
            client.sql(QStringLiteral("delete from attendance where id = '%1'").arg(id));
        }
    }

    // A REST insert is no path at all; the procedures write the server's own times.
    const Reply insert = rest("POST", QStringLiteral("attendance"),
                              {{"user_id", userId(QStringLiteral("agent")).toStdString()}, {"date", "2026-01-01"},
                               {"time_in", "4713-11-24 00:00:00+00 BC"}},
                              QStringLiteral("admin"));
    // 403 and not 400: the insert is turned away for what it is, before the impossible time in it
    // is judged.
    EXPECT_EQ(insert.status, 403);
}
