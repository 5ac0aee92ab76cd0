/*
 * Fills the administration pages from three constant tables: accounts, callbacks and audit
 * entries. AdminSeed::run does all of it in one transaction, and the marker row it writes at the
 * end makes later runs return at once. Accounts go one by one through the database's own
 * procedures, while callbacks and audit entries are each sent as a single JSON array that one
 * insert unpacks. Times are offsets from the `now` the caller passes, so the rows agree with one
 * another. The account table also feeds emails(), which the credentials step uses to find the same
 * people.
 */
#include "admin_seed.h"

#include "seed_actor.h"
#include "seed_step.h"
#include "unknown_password.h"

#include "base/json.h"

#include <optional>

namespace zelmo::seed {
namespace {

const QString kActingAdmin = QStringLiteral("super-admin@zelmo.local");
const QString kCallbackAgent = QStringLiteral("agent@zelmo.local");

// What happens to an account after it is made.
enum class Fate { Active, PasswordReset, Inactive, Deleted };

// Only extension may be null, and it then reaches the database as SQL null. The other texts are
// converted without a check.
struct Account {
    const char* name;
    const char* email;
    const char* role;
    const char* extension;
    Fate fate;
};

// The array bound and the value addAccounts returns are both kUsers. An extra row does not
// compile, but a missing one does and leaves an entry of null pointers, so change the constant
// together with the list.
constexpr Account kAccounts[AdminSeed::kUsers] = {
    {"Ava Thompson", "ava.thompson@zelmo.local", "admin", "301", Fate::Active},
    {"Ben Okafor", "ben.okafor@zelmo.local", "agent", "302", Fate::PasswordReset},
    {"Chloe Martin", "chloe.martin@zelmo.local", "agent", "303", Fate::Active},
    {"Daniel Reyes", "daniel.reyes@zelmo.local", "agent", "304", Fate::Active},
    {"Elif Yilmaz", "elif.yilmaz@zelmo.local", "member", nullptr, Fate::Active},
    {"Farah Aziz", "farah.aziz@zelmo.local", "agent", "306", Fate::Inactive},
    {"George Lindqvist", "george.lindqvist@zelmo.local", "agent", "307", Fate::Inactive},
    {"Hugo Laurent", "hugo.laurent@zelmo.local", "agent", "308", Fate::Deleted},
};

// minutesFromNow is added to the run's `now`, and null notes are stored as null.
struct Callback {
    int minutesFromNow;  // negative: overdue
    const char* notes;
};

// The number of negative offsets has to equal kOverdueCallbacks, because addCallbacks ranks
// overdue and upcoming rows separately and fills each group to its own target. Here two are
// negative and seven positive, matching 2 and 9 - 2. The first, -26 * 60, is 1,560 minutes or 26
// hours before the run.
constexpr Callback kCallbacks[AdminSeed::kCallbacks] = {
    {-26 * 60, "Asked for a call back after the board meeting"},
    {-2 * 60, "Wants the renewal quote walked through"},
    {20, "Call back about the missed delivery"},
    {3 * 60, nullptr},
    {5 * 60, "Prefers the afternoon"},
    {24 * 60, "Check the invoice was received"},
    {2 * 24 * 60, "Follow up on the demo"},
    {4 * 24 * 60, "Confirm the new address"},
    {9 * 24 * 60, "Quarterly check-in"},
};

// Audit entries beside the ones the account procedures write; `actor` null is the system.
struct Entry {
    // The area becomes the row's entity_type, and hoursAgo is subtracted from `now` to give
    // created_at.
    const char* action;
    const char* area;
    const char* actor;
    int hoursAgo;
    const char* oldValue;  // JSON text or null
    const char* newValue;
};

// These addresses are matched against profiles when the entries are inserted. Kira and Luis are
// added by the attendance step, so without it their entries would still go in, but with no user.
constexpr const char* kSuper = "super-admin@zelmo.local";
constexpr const char* kKira = "kira.ivanova@zelmo.local";
constexpr const char* kLuis = "luis.ortega@zelmo.local";

// The JSON here is plain text to the compiler and is parsed only when the step runs. A malformed
// value throws inside the transaction, and the whole step is rolled back.
constexpr Entry kEntries[] = {
    {"update_booking", "booking", kKira, 3, R"({"booking_status": "pending"})", R"({"booking_status": "confirmed"})"},
    {"update_booking", "booking", kLuis, 30, R"({"notes": "Window seat"})", R"({"notes": "Window seat"})"},
    {"delete_booking", "booking", kSuper, 75, R"({"customer_name": "J. Alvarez", "booking_status": "cancelled"})", nullptr},
    {"send_confirmation", "booking", nullptr, 5, nullptr, R"({"channel": "email"})"},
    {"buy_number", "phone_number", kSuper, 400, nullptr, R"({"phone_number": "+12125550177"})"},
    {"release_number", "phone_number", kSuper, 380, R"({"phone_number": "+13055550142"})", nullptr},
    {"update_phone_number", "phone_number", kKira, 52, R"({"assigned_to": null})", R"({"assigned_to": "Priya Patel"})"},
    {"play_recording", "recording", kKira, 2, nullptr, R"({"duration_seconds": 184})"},
    {"play_recording", "recording", kLuis, 48, nullptr, R"({"duration_seconds": 62})"},
    {"delete_recording", "recording", nullptr, 170, R"({"reason": "retention period over"})", nullptr},
    {"listen_call", "call", kSuper, 1, nullptr, R"({"agent": "Marco Rossi"})"},
    {"whisper_call", "call", kKira, 26, nullptr, R"({"agent": "Grace Kim"})"},
    {"barge_call", "call", kSuper, 98, nullptr, R"({"agent": "Tomas Silva"})"},
    {"hangup_call", "call", kSuper, 99, R"({"status": "in_progress"})", R"({"status": "completed"})"},
    {"bulk_sms", "sms", kLuis, 20, nullptr, R"({"recipients": 48, "template": "Appointment reminder"})"},
    {"update_sms_template", "sms", kKira, 140, R"({"body": "See you soon"})", R"({"body": "See you tomorrow"})"},
    {"attendance_correction", "attendance", kKira, 28, R"({"time_out": null})", R"({"time_out": "17:30"})"},
    {"auto_close_attendance", "attendance", nullptr, 36, R"({"status": "active"})", R"({"status": "auto_closed"})"},
    {"send_test_email", "email", kSuper, 220, nullptr, R"({"to": "super-admin@zelmo.local"})"},
    {"update_mail_rule", "email", kLuis, 300, R"({"enabled": true})", R"({"enabled": true})"},
    {"update_smtp_settings", "settings", kSuper, 500, R"({"port": 587})", R"({"port": 465})"},
    {"update_telnyx_settings", "settings", kSuper, 480, R"({"quiet_hours_enabled": false})", R"({"quiet_hours_enabled": true})"},
    {"update_company_settings", "settings", kSuper, 600, R"({"time_zone": "America/New_York"})", R"({"time_zone": "America/New_York"})"},
    {"import_leads", "lead", kLuis, 120, nullptr, R"({"rows": 250, "skipped": 4})"},
    {"reassign_lead", "lead", kKira, 8, R"({"assigned_agent": "Lena Novak"})", R"({"assigned_agent": "Victor Chen"})"},
    {"create_contact", "contact", kLuis, 14, nullptr, R"({"full_name": "Rosa Delgado", "company": "Northwind"})"},
    {"update_contact", "contact", kKira, 60, R"({"status": "new"})", R"({"status": "active"})"},
    {"delete_contact", "contact", kSuper, 700, R"({"full_name": "Test Contact"})", nullptr},
};

// What `fate` asks of the account `userId`, through the procedure that does it.
void settle(gateway::PgConnection& db, Fate fate, const QString& userId) {
    // An account is created active, so this fate needs no further call.
    if (fate == Fate::Active) {
        return;
    }
    // Only the id is shared by the three statements; the password is bound solely in the branch
    // whose statement refers to it.
    gateway::SqlParams params;
    const QString id = params.add(userId);
    if (fate == Fate::PasswordReset) {
        const QString password = params.add(QString::fromStdString(unknownPassword()));
        db.exec(QStringLiteral("select internal.admin_reset_password(%1::uuid, %2)").arg(id, password), params);
    } else if (fate == Fate::Inactive) {
        db.exec(QStringLiteral("select internal.admin_set_active(%1::uuid, false)").arg(id), params);
    } else {
        // This branch takes whatever the tests above did not name, so a new Fate without a branch
        // of its own would delete the account.
        db.exec(QStringLiteral("select internal.admin_delete_user(%1::uuid)").arg(id), params);
    }
}

// Creates each account and settles its fate before the next one, so the audit entries of one
// person's creation and later change follow each other. It expects run to have set the acting
// admin already.
int addAccounts(gateway::PgConnection& db) {
    for (const Account& account : kAccounts) {
        gateway::SqlParams params;
        const QString name = params.add(QString::fromUtf8(account.name));
        const QString email = params.add(QString::fromUtf8(account.email));
        const QString password = params.add(QString::fromStdString(unknownPassword()));
        const QString role = params.add(QString::fromUtf8(account.role));
        // An empty optional binds SQL null, as for Elif Yilmaz, who has no extension; an empty
        // string would be a different value.
        const QString extension = params.add(account.extension ? std::optional<QByteArray>(account.extension) : std::nullopt);
        const gateway::PgResult created = db.exec(
            QStringLiteral("select internal.admin_create_user(%1, %2, %3, %4, %5, true) ->> 'user_id'")
                .arg(name, email, password, role, extension),
            params);
        // The procedure answers with JSON, and the query picks out user_id, the only link between
        // the new account and the change made to it here.
        settle(db, account.fate, created.text(0, 0));
    }
    return AdminSeed::kUsers;
}

// Tops the agent's pending callbacks up to nine, two of them overdue: the demo accounts may come with
// some of their own.
long long addCallbacks(gateway::PgConnection& db, const QString& agentId, const QDateTime& now) {
    // The rows travel as one JSON array. Each carries n, its place in kCallbacks counted from 1,
    // which later decides both the ranking and the contact it is paired with.
    Json rows = Json::array();
    int n = 0;
    for (const Callback& callback : kCallbacks) {
        // The 60LL makes the multiplication 64-bit, and times are written in UTC so that the
        // database reads the same instant whatever its session time zone.
        rows.push_back(Json{{"n", ++n},
                            {"at", now.addSecs(callback.minutesFromNow * 60LL).toUTC().toString(Qt::ISODateWithMs).toStdString()},
                            {"notes", callback.notes ? Json(callback.notes) : Json(nullptr)}});
    }
    // The statement splits the planned rows into late and upcoming, numbers each group from 1 as
    // k, and keeps a row while k is no more than the target less what the agent already holds.
    // With one overdue and three upcoming callbacks pending, the limits are 2 - 1 = 1 and 7 - 3 =
    // 4, so rows 1 and 3 to 6 are inserted. A group already at its target gives a limit of zero or
    // less and adds nothing.
    gateway::SqlParams params;
    const QString data = params.add(QString::fromStdString(rows.dump()));
    const QString agent = params.add(agentId);
    // The same instant splits planned and held rows and caps created_at, which is one day before
    // the earlier of the scheduled time and now. A callback due 26 hours ago was thus created 50
    // hours ago, and an upcoming one 24 hours ago.
    const QString at = params.add(now.toUTC().toString(Qt::ISODateWithMs));
    const QString overdue = params.add(QString::number(AdminSeed::kOverdueCallbacks));
    // Row n takes the nth seeded contact by id. The left join keeps a callback when there are
    // fewer contacts than rows, leaving its contact null.
    const QString upcoming = params.add(QString::number(AdminSeed::kCallbacks - AdminSeed::kOverdueCallbacks));
    // The seeded contacts in a fixed order; the fourth callback has none ("Unknown contact").
    return db
        .exec(QStringLiteral(
                  "with planned as (select r.*, r.at < %3::timestamptz as late, "
                  "                        row_number() over (partition by r.at < %3::timestamptz order by r.n) as k "
                  "                   from json_to_recordset(%1::json) as r(n integer, at timestamptz, notes text)), "
                  "held as (select count(*) filter (where scheduled_for < %3::timestamptz) as late, "
                  "                count(*) filter (where scheduled_for >= %3::timestamptz) as soon "
                  "           from public.callbacks where user_id = %2::uuid and status = 'pending'), "
                  "wanted as (select planned.* from planned, held "
                  "            where planned.k <= case when planned.late then %4::integer - held.late "
                  "                                    else %5::integer - held.soon end), "
                  "contact as (select id, row_number() over (order by id) as n from public.contacts "
                  "             where source = 'seed' and status <> 'dnc') "
                  "insert into public.callbacks (contact_id, user_id, scheduled_for, notes, created_at) "
                  "select case when w.n <> 4 then c.id end, %2::uuid, w.at, w.notes, least(w.at, %3::timestamptz) - interval '1 day' "
                  "  from wanted w left join contact c on c.n = w.n order by w.n")
                  .arg(data, agent, at, overdue, upcoming),
              params)
        .affectedRows();
}

// Adds the entries straight to the table, unlike those the account procedures leave behind, so
// that each can have its own actor and a time in the past.
long long addAuditEntries(gateway::PgConnection& db, const QDateTime& now) {
    Json rows = Json::array();
    // One counter gives every entry a distinct entity_id and the last part of its address: the
    // first entry gets 1011 and 10.20.0.11.
    int address = 11;
    for (const Entry& entry : kEntries) {
        // Absent values become JSON null, which json_to_recordset turns into SQL null instead of a
        // jsonb null.
        const auto value = [](const char* text) { return text ? Json::parse(text) : Json(nullptr); };
        rows.push_back(Json{{"action", entry.action},
                            {"entity_type", entry.area},
                            {"entity_id", QString::number(1000 + address).toStdString()},
                            {"actor", entry.actor ? Json(entry.actor) : Json(nullptr)},
                            {"old_value", value(entry.oldValue)},
                            {"new_value", value(entry.newValue)},
                            {"ip_address", entry.actor ? Json(QStringLiteral("10.20.0.%1").arg(address).toStdString()) : Json(nullptr)},
                            {"user_agent", entry.actor ? Json("Zelmo/1.0 (Windows 11)") : Json(nullptr)},
                            {"created_at", now.addSecs(-3600LL * entry.hoursAgo).toUTC().toString(Qt::ISODateWithMs).toStdString()}});
        // Advances for system entries too, though they store no address: the fourth entry has
        // entity_id 1014 and a null ip_address, and the fifth goes on with 15.
        ++address;
    }
    gateway::SqlParams params;
    // The actor is looked up by e-mail with a left join, because an inner join would drop the
    // system's entries, whose actor is null.
    const QString data = params.add(QString::fromStdString(rows.dump()));
    return db
        .exec(QStringLiteral("insert into public.audit_logs (user_id, action, entity_type, entity_id, old_value, new_value, "
                             "                               ip_address, user_agent, created_at) "
                             "select p.id, r.action, r.entity_type, r.entity_id, r.old_value, r.new_value, r.ip_address, "
                             "       r.user_agent, r.created_at "
                             "  from json_to_recordset(%1::json) as r(action text, entity_type text, entity_id text, actor text, "
                             "       old_value jsonb, new_value jsonb, ip_address inet, user_agent text, created_at timestamptz) "
                             "  left join public.profiles p on p.email = r.actor")
                  .arg(data),
              params)
        .affectedRows();
}

}  // namespace

// Gives the addresses in table order, whatever the account's fate; the credentials step filters
// out the inactive and deleted ones itself. That step joins them with commas and splits them again
// in SQL, so no address may contain a comma.
QStringList AdminSeed::emails() {
    QStringList made;
    for (const Account& account : kAccounts) {
        made.append(QString::fromUtf8(account.email));
    }
    return made;
}

// Returns a default outcome, with added false, when the marker is already there. Otherwise the
// outcome is returned only after the commit has gone through.
AdminOutcome AdminSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (seedStepDone(db, QStringLiteral("admin"))) {
        return {};
    }
    AdminOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    try {
        // Has to come before addAccounts, whose procedures run on behalf of this admin.
        actAs(db, demoAccountId(db, kActingAdmin));
        // Counted before the first account is made, so that the difference taken below covers the
        // entries the procedures write as well as those from kEntries.
        const long long before = db.exec(QStringLiteral("select count(*) from public.audit_logs")).text(0, 0).toLongLong();
        outcome.users = addAccounts(db);
        outcome.callbacks = addCallbacks(db, demoAccountId(db, kCallbackAgent), now);
        addAuditEntries(db, now);
        outcome.auditEntries = db.exec(QStringLiteral("select count(*) from public.audit_logs")).text(0, 0).toLongLong() - before;
        // Written in the same transaction as the data, so a failed run leaves neither the rows nor
        // the marker and can simply be repeated.
        db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('admin')"));
        db.exec(QStringLiteral("commit"));
    } catch (...) {
        // Ends the open transaction so the connection can be used again, then passes the original
        // exception on to the caller.
        db.exec(QStringLiteral("rollback"));
        throw;
    }
    return outcome;
}

}  // namespace zelmo::seed
