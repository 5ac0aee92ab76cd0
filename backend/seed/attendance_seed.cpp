/*
 * Adds four admin accounts and then an attendance history for them and the demo agents, in one
 * transaction closed by a marker row so that later runs do nothing. The accounts are built in C++
 * with ids from a fixed seed, while the sessions are worked out wholly inside one SQL statement.
 * Staff must be added before sessions, because that statement finds its people in public.profiles.
 * The change feed for both tables is paused around the writes.
 */
#include "attendance_seed.h"

#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "seed_step.h"
#include "unknown_password.h"
#include "telephony_sim/audio/seeded_random.h"


namespace zelmo::seed {
namespace {

// Changing it changes every generated id; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-attendance-1");

// type may be null and is then sent as JSON null; the other texts must be set.
struct Staff {
    const char* name;
    const char* email;
    const char* role;
    const char* type;
    const char* presence;
};

// Four admins who cannot sign in; the other eight are the agents the people step added.
constexpr Staff kPeople[AttendanceSeed::kAddedStaff] = {
    {"Kira Ivanova", "kira.ivanova@zelmo.local", "admin", nullptr, "available"},
    {"Luis Ortega", "luis.ortega@zelmo.local", "admin", nullptr, "offline"},
    {"Mara Quinn", "mara.quinn@zelmo.local", "admin", nullptr, "busy"},
    {"Noah Brandt", "noah.brandt@zelmo.local", "admin", nullptr, "away"},
};

// Writes each person twice, to auth.users and to public.profiles, under the same generated id that
// ties the two rows together. The number returned is that of the profiles. Ids are drawn in the
// order of kPeople, so inserting someone in the middle changes the ids of those after.
long long addStaff(gateway::PgConnection& db) {
    telsim::SeededRandom random(kSeed);
    Json users = Json::array();
    Json profiles = Json::array();
    for (const Staff& staff : kPeople) {
        const std::string id = random.uuid().toStdString();
        users.push_back(Json{{"id", id}, {"email", staff.email}, {"password", unknownPassword()},
                             {"meta", Json{{"display_name", staff.name}}}});
        profiles.push_back(Json{{"id", id}, {"full_name", staff.name}, {"email", staff.email}, {"role", staff.role},
                                {"agent_type", staff.type ? Json(staff.type) : Json()}, {"presence", staff.presence}});
    }
    gateway::SqlParams params;
    const QString rows = params.add(QString::fromStdString(users.dump()));
    db.exec(QStringLiteral("insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data) "
                           "select id, email, crypt(password, gen_salt('bf', 4)), now(), meta "
                           "from jsonb_to_recordset(%1::jsonb) as r(id uuid, email text, password text, meta jsonb) "
                           "on conflict do nothing")
                .arg(rows),
            params);
    return bulkInsert(db, QStringLiteral("public.profiles"),
                      {QStringLiteral("id uuid"), QStringLiteral("full_name text"), QStringLiteral("email text"),
                       QStringLiteral("role text"), QStringLiteral("agent_type text"), QStringLiteral("presence text")},
                      profiles);
}

// One row per person and business day from a hash of both: about one day in seven absent, starts
// between 08:00 and 09:29 in the company's zone; past days closed after 7.5 to 9.5 hours, with some
// auto-closed at twelve hours and some corrected; today open, or closed when it started long enough ago.
long long addSessions(gateway::PgConnection& db, const QDateTime& now) {
    // The four admins have to be named by e-mail, since the query otherwise takes only agents at
    // zelmo.local, leaving out addresses that begin with \"agent\".
    Json emails = Json::array();
    for (const Staff& staff : kPeople) {
        emails.push_back(staff.email);
    }
    gateway::SqlParams params;
    const QString people = params.add(QString::fromStdString(emails.dump()));
    // Every comparison uses this instant and not the database clock. A session that would start
    // after it is dropped, and one that would end at or after it is stored as active with no
    // time_out.
    const QString at = params.add(now.toUTC().toString(Qt::ISODateWithMs));
    // The series runs from 0, which is today, to this number less one, so today is one of the days
    // counted.
    const QString days = params.add(QString::number(AttendanceSeed::kDays));
    // The hash h of person and day decides everything through remainders. For h = 200 on a past
    // day, 200 % 7 = 4 means present; 200 / 7 = 28 starts the day at 08:28; 200 % 11 = 2 rules out
    // auto-closing; 450 + 200 / 13 = 465 minutes ends it at 16:13; and 200 % 9 = 2 adds a
    // correction reason. With d = 0 the same hash leaves the session open, as 200 % 3 is not 0. In
    // the LIKE patterns % is followed by @, not a digit, so QString::arg leaves it alone.
    const gateway::PgResult added = db.exec(
        QStringLiteral(
            "with s as (select time_zone, auto_close_after from internal.attendance_settings), "
            "staff as (select p.id from public.profiles p where p.email in (select jsonb_array_elements_text(%1::jsonb)) "
            "          or (p.role = 'agent' and p.email not like 'agent%@zelmo.local' and p.email like '%@zelmo.local')), "
            "drawn as (select staff.id, d, abs(hashtext(staff.id::text || ':' || d)) as h, "
            "                 internal.business_day_of(%2::timestamptz) - d as day "
            "            from staff cross join generate_series(0, %3::integer - 1) d), "
            "timed as (select drawn.*, (day::timestamp + make_interval(mins => 480 + (h / 7) % 90)) at time zone s.time_zone as time_in "
            "            from drawn, s where h % 7 <> 0), "
            "planned as (select id, time_in, "
            "       case when d = 0 and h % 3 <> 0 then null "
            "            when d > 0 and h % 11 = 1 then time_in + (select auto_close_after from s) "
            "            else time_in + make_interval(mins => 450 + (h / 13) % 120) end as time_out, "
            "       d > 0 and h % 11 = 1 as auto_closed, "
            "       case when d > 0 and h % 11 <> 1 and h % 9 = 2 then 'Agent forgot to time out' end as correction_reason, "
            "       '10.20.0.' || (1 + h % 250) as ip_address "
            "  from timed where time_in < %2::timestamptz) "
            "insert into public.attendance (user_id, date, time_in, time_out, status, auto_closed, correction_reason, ip_address, device_info) "
            "select id, internal.business_day_of(time_in), time_in, case when time_out < %2::timestamptz then time_out end, "
            "       case when time_out is null or time_out >= %2::timestamptz then 'active' "
            "            when auto_closed then 'auto_closed' else 'completed' end, "
            "       auto_closed and time_out < %2::timestamptz, correction_reason, ip_address, 'Manual attendance' "
            "  from planned")
            .arg(people, at, days),
        params);
    return added.affectedRows();
}

}  // namespace

// A default outcome, with added false, means the step had run before.
AttendanceOutcome AttendanceSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (seedStepDone(db, QStringLiteral("attendance"))) {
        return {};
    }
    AttendanceOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    // Paused after begin and resumed before commit, so both happen inside the transaction that
    // writes the rows.
    ChangeFeedPause feed(db, {QStringLiteral("profiles"), QStringLiteral("attendance")});
    outcome.staff = addStaff(db);
    outcome.sessions = addSessions(db, now);
    // Committed together with the rows, so the step counts as done only if they were stored.
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('attendance')"));
    feed.resume();
    db.exec(QStringLiteral("commit"));
    return outcome;
}

}  // namespace zelmo::seed
