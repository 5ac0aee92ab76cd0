/*
 * Creates the demo's additional agents and its contacts, and reads back the people that other
 * steps draw from. add() builds the rows as JSON and inserts them in bulk, taking ids and choices
 * from the caller's random source, so the order of the draws is part of the result. load() draws
 * nothing: it queries the database in a fixed order, and so also finds accounts that add() didn't
 * create.
 */
#include "people_seed.h"

#include "bulk_insert.h"
#include "demo_catalog.h"
#include "unknown_password.h"
#include "telephony_sim/audio/seeded_random.h"


namespace zelmo::seed {
namespace {

struct Agent {
    const char* name;
    const char* email;
    const char* type;
};

constexpr Agent kAgents[] = {
    {"Priya Patel", "priya.patel@zelmo.local", "zelmo"},   {"Marco Rossi", "marco.rossi@zelmo.local", "zelmo"},
    {"Grace Kim", "grace.kim@zelmo.local", "zelmo"},       {"Tomas Silva", "tomas.silva@zelmo.local", "outsource"},
    {"Hannah Berg", "hannah.berg@zelmo.local", "zelmo"},   {"Omar Haddad", "omar.haddad@zelmo.local", "outsource"},
    {"Lena Novak", "lena.novak@zelmo.local", "zelmo"},     {"Victor Chen", "victor.chen@zelmo.local", "outsource"},
};

// The line a staff member is given in load(): the main demo agent and the super admin have their
// own, and everyone else falls through to the shared one.
QString lineOf(const QString& email) {
    if (email == QLatin1String("agent@zelmo.local")) {
        return QStringLiteral("+12125550111");
    }
    if (email == QLatin1String("super-admin@zelmo.local")) {
        return QStringLiteral("+12125550110");
    }
    return QStringLiteral("+12125550100");
}

// Each agent needs two rows, a sign-in user and a profile, tied together by the same id. The users
// go in first, so the profiles refer to ids that were already offered to auth.users.
void addAgents(gateway::PgConnection& db, telsim::SeededRandom& random) {
    Json users = Json::array();
    Json profiles = Json::array();
    int extension = 201;
    for (const Agent& agent : kAgents) {
        const std::string id = random.uuid().toStdString();
        // The plain password exists only in this JSON and the statement's parameter; the database
        // stores the bcrypt hash that crypt() makes of it.
        users.push_back(Json{{"id", id}, {"email", agent.email}, {"password", unknownPassword()},
                             {"meta", Json{{"display_name", agent.name}}}});
        // Extensions follow the order of kAgents, from 201 for the first to 208 for the eighth, so
        // a new agent belongs at the end of the list.
        profiles.push_back(Json{{"id", id}, {"full_name", agent.name}, {"email", agent.email}, {"role", "agent"},
                                {"extension", std::to_string(extension++)}, {"agent_type", agent.type},
                                {"presence", "offline"}});
    }
    gateway::SqlParams params;
    const QString rows = params.add(QString::fromStdString(users.dump()));
    db.exec(QStringLiteral("insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data) "
                           "select id, email, crypt(password, gen_salt('bf', 4)), now(), meta "
                           "from jsonb_to_recordset(%1::jsonb) as r(id uuid, email text, password text, meta jsonb) "
                           "on conflict do nothing")
                .arg(rows),
            params);
    bulkInsert(db, QStringLiteral("public.profiles"),
               {QStringLiteral("id uuid"), QStringLiteral("full_name text"), QStringLiteral("email text"),
                QStringLiteral("role text"), QStringLiteral("extension text"), QStringLiteral("agent_type text"),
                QStringLiteral("presence text")},
               profiles);
}

void addContacts(gateway::PgConnection& db, telsim::SeededRandom& random, const QDateTime& now) {
    static const QStringList areas{QStringLiteral("212"), QStringLiteral("305"), QStringLiteral("415"), QStringLiteral("512"),
                                   QStringLiteral("617"), QStringLiteral("646"), QStringLiteral("718"), QStringLiteral("917")};
    const QStringList& first = DemoCatalog::firstNames();
    const QStringList& last = DemoCatalog::lastNames();
    Json contacts = Json::array();
    for (int i = 0; i < PeopleSeed::kContacts; ++i) {
        // Adding i / first.size() moves the last names on by one after each pass through the first
        // names. If both lists held 20 names, i = 0 would pair first 0 with last 0, and i = 20
        // first 0 with last (1 + 20) % 20 = 1; without the shift the same 20 pairs would come
        // round again.
        const QString name = first[i % first.size()] + QLatin1Char(' ') + last[(i / first.size() + i) % last.size()];
        const QString area = areas[i % areas.size()];
        // The last four digits run from 3000 to 3399, so no two of these contacts share a number
        // even where the area code repeats: i = 9 gives area 305 and 555-3009.
        const QString phone = QStringLiteral("(%1) 555-%2").arg(area).arg(3000 + i, 4, 10, QLatin1Char('0'));
        const int roll = random.between(0, 99);
        // Out of 100 rolls, 55 are active, 35 new, 5 archived and 5 on the do-not-call list; a
        // roll of 92 is archived. is_dnc below is derived from the status so that the two agree.
        const char* status = roll < 55 ? "active" : roll < 90 ? "new" : roll < 95 ? "archived" : "dnc";
        // The braces evaluate from left to right, so the draws come in the order of the fields:
        // id, company, age. The company's index is drawn only when the 0.6 chance hits. Moving a
        // field that draws, or adding one, changes the rows generated after it.
        contacts.push_back(Json{
            {"id", random.uuid().toStdString()},
            {"full_name", name.toStdString()},
            {"company", random.chance(0.6) ? Json(DemoCatalog::companies()[random.between(0, 7)].toStdString()) : Json(nullptr)},
            {"phone_primary", phone.toStdString()},
            {"email", (name.toLower().remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('.')) +
                       QStringLiteral("@example.com")).toStdString()},
            {"status", status},
            {"is_dnc", std::string(status) == "dnc"},
            {"source", "seed"},
            {"created_at", now.addDays(-random.between(120, 400)).toUTC().toString(Qt::ISODate).toStdString()}});
    }
    bulkInsert(db, QStringLiteral("public.contacts"),
               {QStringLiteral("id uuid"), QStringLiteral("full_name text"), QStringLiteral("company text"),
                QStringLiteral("phone_primary text"), QStringLiteral("email text"), QStringLiteral("status text"),
                QStringLiteral("is_dnc boolean"), QStringLiteral("source text"), QStringLiteral("created_at timestamptz")},
               contacts);
}

}  // namespace

// Agents come before contacts because both draw from the same source; swapping them would give
// every row a different id.
void PeopleSeed::add(gateway::PgConnection& db, telsim::SeededRandom& random, const QDateTime& now) {
    addAgents(db, random);
    addContacts(db, random, now);
}

SeedPeople PeopleSeed::load(gateway::PgConnection& db) {
    SeedPeople people;
    // Members are read along with the staff roles. Sorting by e-mail keeps each person's place in
    // the list steady for callers that pick by index.
    const gateway::PgResult staff = db.exec(QStringLiteral(
        "select id, email, role from public.profiles where is_active and role in ('super_admin', 'admin', 'agent', 'member') "
        "order by email"));
    for (int i = 0; i < staff.rows(); ++i) {
        people.staff.push_back(StaffMember{staff.text(i, 0), staff.text(i, 1), staff.text(i, 2), lineOf(staff.text(i, 1))});
    }
    // addContacts() writes phone_primary but not the E.164 column, so contacts without a value
    // there are left out, as are those on the do-not-call list. Sorting by id gives a repeatable
    // order.
    const gateway::PgResult contacts = db.exec(QStringLiteral(
        "select id, full_name, phone_primary_e164 from public.contacts "
        "where source = 'seed' and phone_primary_e164 is not null and status <> 'dnc' order by id"));
    for (int i = 0; i < contacts.rows(); ++i) {
        people.contacts.push_back(ContactEntry{contacts.text(i, 0), contacts.text(i, 1), contacts.text(i, 2)});
    }
    return people;
}

}  // namespace zelmo::seed
