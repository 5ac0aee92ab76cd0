/*
 * Builds a fixed number of demo contacts together with their notes, calls and messages, all as
 * Json rows. The index of a contact decides its name, phone, status, owner and which fields are
 * empty, so the special cases sit on the same contacts whatever the random source yields. Random
 * draws supply ids, tags, texts, times and the number of child rows. make() creates each contact
 * first and passes its id and phone to the helpers, which append rows to the same plan. The column
 * lists at the end describe these rows and have to stay in step with their keys.
 */
#include "contact_demo_plan.h"

#include "telephony_sim/audio/seeded_random.h"

#include <algorithm>
#include <array>

namespace zelmo::seed {
namespace {

const QStringList kFirst{"Amara", "Bruno",  "Chiara", "Dmitri", "Elena", "Farid", "Greta", "Hiro",  "Ines",  "Jonas",
                         "Keira", "Luca",   "Maya",   "Nikhil", "Odile", "Pavel", "Quinn", "Rosa",  "Samir", "Talia"};
const QStringList kLast{"Abbott", "Brennan", "Castillo", "Dubois", "Eriksen", "Fontaine", "Gallo",  "Hughes", "Ivanova", "Jensen",
                        "Kowalski", "Laurent", "Moreno",  "Nakamura", "Okafor", "Petrov",  "Quiroga", "Reyes", "Sato",   "Tanaka"};
const QStringList kCompanies{"Brightline Dental", "Harbor Realty", "Northwind Fitness", "Cedar & Oak Law",
                             "Summit Solar",      "Bluebird Bakery", "Atlas Logistics",  "Greenleaf Clinic"};
// "vip" and "VIP" are two different tags here. The duplicate check in make() is case-sensitive, so
// a contact can carry both.
const QStringList kTags{"vip", "VIP", "lead", "callback", "partner", "spanish", "enterprise", "follow-up"};
const QStringList kZones{"America/New_York", "America/Chicago", "America/Denver", "America/Los_Angeles", "Europe/London",
                         "Asia/Manila"};
const QStringList kSources{"Web form", "Referral", "Trade show", "Walk-in", "Lead import"};

// zip may be null, so it has to be tested before it is turned into Json.
struct Place {
    const char* city;
    const char* state;
    const char* zip;
};
constexpr std::array<Place, 6> kPlaces{{{"Brooklyn", "NY", "11201"},
                                        {"Austin", "TX", "78701"},
                                        {"Denver", "CO", "80202"},
                                        {"San Jose", "CA", "95113"},
                                        {"Miami", "FL", "33130"},
                                        {"Chicago", "IL", nullptr}}};

const QStringList kNotes{"Asked for a quote on the premium package.", "Prefers e-mail before a call.",
                         "Spoke with the office manager; decision next week.", "Interested in a demo for the whole team.",
                         "Said the budget is approved for next quarter.", "Call after 3 pm their time."};
const QStringList kOutbound{"Hi! This is Zelmo following up on your request. When is a good time to talk?",
                            "Your consultation is confirmed for Thursday at 10:00.",
                            "Thanks for your time today. Here is the link we talked about."};
const QStringList kInbound{"Thursday works, thanks.", "Can you call me tomorrow morning?", "Who is this?",
                           "Please send the details by e-mail."};

// The list must not be empty, as the upper bound would become -1. The result refers to an element
// of the list and is valid only as long as the list is.
const QString& pick(telsim::SeededRandom& random, const QStringList& list) {
    return list[random.between(0, static_cast<int>(list.size()) - 1)];
}

std::string iso(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODate).toStdString();
}

// Turns an empty string into a database null, which is how a contact without a phone gets its row.
Json text(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : Json(value.toStdString());
}

// The number a contact is reached on, typed as people type them; a few are international and the last
// contact has none at all.
QString primaryPhone(int i) {
    // The empty result has consequences in make(): a null phone_primary, no calls, no messages and
    // no place among the callable ids.
    if (i == ContactDemoPlan::kContacts - 1) {
        return {};
    }
    // Indexes 5 and 11 are used again in make() for the countries GB and PH, so number and country
    // have to move together.
    if (i == 5) {
        return QStringLiteral("+44 20 7946 0958");
    }
    if (i == 11) {
        return QStringLiteral("+63 917 123 4567");
    }
    // The index is padded to two digits, so contact 7 gets a number ending in 0207. The digits
    // stay unique per contact.
    return QStringLiteral("(929) 555-02%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Repeats every ten contacts: five active, three new, one archived (7, 17, ...) and one dnc (8,
// 18, ...).
const char* statusOf(int i) {
    static constexpr std::array<const char*, 10> statuses{"active", "active", "new",      "active", "new",
                                                          "active", "new",    "archived", "dnc",    "active"};
    return statuses[static_cast<std::size_t>(i % 10)];
}

// Adds up to four calls from the last 30 days to one contact, possibly none. The phone must not be
// empty, because it becomes one end of each call.
void addCalls(ContactDemoPlan& plan, telsim::SeededRandom& random, const LeadDemoStaff& staff, const QDateTime& now,
              const std::string& contactId, const QString& phone) {
    // Outbound calls may end on the contact's voicemail; inbound ones never do here (an inbound voicemail
    // call has a voicemail message of its own in the history).
    static const QStringList outbound{"completed", "completed", "no_answer", "busy", "voicemail"};
    // Listing "completed" twice doubles its weight: two in three inbound calls are completed, and
    // two in five outbound ones.
    static const QStringList inboundStatuses{"completed", "completed", "no_answer"};
    const int count = random.between(0, 4);
    for (int c = 0; c < count; ++c) {
        // This single draw picks both the line and the user, so a call on a given line always
        // belongs to the same agent.
        const bool firstAgent = random.chance(0.6);
        const QString line = firstAgent ? QStringLiteral("+12125550111") : QStringLiteral("+12125550100");
        const bool inbound = random.chance(0.25);
        const QString status = pick(random, inbound ? inboundStatuses : outbound);
        // The start is at least an hour back and a call lasts at most 900 seconds, so each one has
        // ended before now.
        const QDateTime started = now.addSecs(-random.between(3600, 30 * 86400));
        const bool answered = status == QLatin1String("completed");
        // The total includes six seconds of ringing when the call is answered: 100 seconds means
        // answered after 6 and 94 of talk.
        const int seconds = answered ? random.between(40, 900) : random.between(15, 45);
        // Only completed calls have an answer time, talk time, disposition or notes. Voicemail
        // counts as unanswered here and shares the hangup cause no_answer.
        plan.calls.push_back(Json{
            {"id", random.uuid().toStdString()},
            {"user_id", (firstAgent ? staff.agent : staff.agent2).toStdString()},
            {"direction", inbound ? "inbound" : "outbound"},
            {"from_number", (inbound ? phone : line).toStdString()},
            {"to_number", (inbound ? line : phone).toStdString()},
            {"status", status.toStdString()},
            {"started_at", iso(started)},
            {"answered_at", answered ? Json(iso(started.addSecs(6))) : Json(nullptr)},
            {"ended_at", iso(started.addSecs(seconds))},
            {"duration_seconds", seconds},
            {"talk_time_seconds", answered ? seconds - 6 : 0},
            {"hangup_cause", answered ? "normal_clearing" : status == QLatin1String("busy") ? "user_busy" : "no_answer"},
            {"contact_id", contactId},
            {"disposition", answered ? Json(random.chance(0.5) ? "Interested" : "Callback Requested") : Json(nullptr)},
            {"notes", answered && random.chance(0.5) ? Json(pick(random, kNotes).toStdString()) : Json(nullptr)}});
    }
}

// Writes one conversation of one to four messages, all on the first agent's line and under that
// agent's id, and adds an opt-out message at the end if asked to.
void addMessages(ContactDemoPlan& plan, telsim::SeededRandom& random, const LeadDemoStaff& staff, const QDateTime& now,
                 const std::string& contactId, const QString& phone, bool optedOut) {
    const int count = random.between(1, 4);
    QDateTime at = now.addSecs(-random.between(5 * 86400, 20 * 86400));
    // Holds `at` by reference and moves it on after each row, so every message is dated at least
    // ten minutes after the one before it.
    const auto message = [&](bool inbound, const QString& body) {
        plan.messages.push_back(Json{{"id", random.uuid().toStdString()},
                                     {"contact_id", contactId},
                                     {"user_id", staff.agent.toStdString()},
                                     {"direction", inbound ? "inbound" : "outbound"},
                                     {"from_number", inbound ? phone.toStdString() : "+12125550111"},
                                     {"to_number", inbound ? "+12125550111" : phone.toStdString()},
                                     {"body", body.toStdString()},
                                     {"status", "delivered"},
                                     {"created_at", iso(at)}});
        at = at.addSecs(random.between(600, 2 * 86400));
    };
    for (int m = 0; m < count; ++m) {
        // Even turns are outbound, so the agent opens the conversation: three messages run out,
        // in, out.
        const bool inbound = m % 2 == 1;
        message(inbound, pick(random, inbound ? kInbound : kOutbound));
    }
    // Has to come after the loop, so that the opt-out is the latest message and nothing is sent
    // after it.
    if (optedOut) {
        message(true, QStringLiteral("STOP"));
    }
}

}  // namespace

// Goes through the contacts by index and appends each one's rows before moving to the next. The
// order of the draws is part of the result: an extra draw for one contact changes the random
// values of those after it.
ContactDemoPlan ContactDemoPlan::make(telsim::SeededRandom& random, const LeadDemoStaff& staff, const QDateTime& now) {
    ContactDemoPlan plan;
    for (int i = 0; i < kContacts; ++i) {
        const std::string id = random.uuid().toStdString();
        // The last name shifts by one after each round of 20 first names: contact 0 is Amara
        // Abbott and contact 20 is Amara Brennan. Names, and the e-mail addresses made from them,
        // therefore repeat only after 400 contacts.
        const QString name = kFirst[i % kFirst.size()] + QLatin1Char(' ') + kLast[(i + i / kFirst.size()) % kLast.size()];
        const QString phone = primaryPhone(i);
        const QString status = QLatin1String(statusOf(i));
        const bool dnc = status == QLatin1String("dnc");
        // Contacts 3, 10, 17 and so on. The same flag fills sms_opted_out and adds the STOP
        // message, so the two agree.
        const bool optedOut = i % 7 == 3;
        const Place& place = kPlaces[static_cast<std::size_t>(i % kPlaces.size())];
        Json tags = Json::array();
        // Up to two picks. A repeated tag is dropped and not drawn again, so two picks can leave
        // one tag.
        for (int t = random.between(0, 2); t > 0; --t) {
            const std::string tag = pick(random, kTags).toStdString();
            if (std::find(tags.begin(), tags.end(), Json(tag)) == tags.end()) {
                tags.push_back(tag);
            }
        }
        // 0 leaves the contact unassigned, 1 gives it to the first agent and 2 to the second.
        const int owner = i % 3;
        // The remainders spread the empty fields over different contacts. Contact 11, for example,
        // has an alternative number (11 % 9 is 2) and a company, but no e-mail (11 % 6 is 5) and
        // no mobile number. Creation lies 30 to 200 days back, before any note, which is at most
        // 25 days old.
        plan.contacts.push_back(Json{
            {"id", id},
            {"full_name", name.toStdString()},
            {"company", i % 4 == 0 ? Json(nullptr) : Json(kCompanies[i % kCompanies.size()].toStdString())},
            {"phone_primary", text(phone)},
            {"phone_mobile", i % 4 == 1 ? Json(QStringLiteral("(347) 555-04%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()) : Json(nullptr)},
            {"phone_alt", i % 9 == 2 ? Json(QStringLiteral("718.555.06%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()) : Json(nullptr)},
            {"email", i % 6 == 5 ? Json(nullptr)
                                 : Json((name.toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QStringLiteral("@example.org")).toStdString())},
            {"street", QStringLiteral("%1 Market Street").arg(10 + i * 7).toStdString()},
            {"city", place.city},
            {"state", place.state},
            {"zip", place.zip ? Json(place.zip) : Json(nullptr)},
            {"country", i == 5 ? Json("GB") : i == 11 ? Json("PH") : Json(nullptr)},
            {"timezone", i % 8 == 7 ? Json(nullptr) : Json(kZones[i % kZones.size()].toStdString())},
            {"tags", tags},
            {"status", status.toStdString()},
            {"source", kSources[i % kSources.size()].toStdString()},
            {"assigned_user_id", owner == 0 ? Json(nullptr) : Json((owner == 1 ? staff.agent : staff.agent2).toStdString())},
            {"is_dnc", dnc},
            {"sms_opted_out", optedOut},
            {"created_at", iso(now.addDays(-random.between(30, 200)))}});
        // A dnc contact is never listed as callable, even with a phone. One that is neither dnc
        // nor reachable by phone appears in neither list, while archived and opted-out contacts
        // with a phone count as callable.
        if (dnc) {
            plan.dncIds << QString::fromStdString(id);
        } else if (!phone.isEmpty()) {
            plan.callableIds << QString::fromStdString(id);
        }
        // Contacts with an even index get one to three notes, those with an odd index none.
        for (int n = i % 2 == 0 ? random.between(1, 3) : 0; n > 0; --n) {
            plan.notes.push_back(Json{{"id", random.uuid().toStdString()},
                                      {"contact_id", id},
                                      {"user_id", (random.chance(0.5) ? staff.agent : staff.agent2).toStdString()},
                                      {"body", pick(random, kNotes).toStdString()},
                                      {"created_at", iso(now.addSecs(-random.between(3600, 25 * 86400)))}});
        }
        if (!phone.isEmpty()) {
            addCalls(plan, random, staff, now, id, phone);
            // Every third contact (2, 5, 8, ...) has calls but no messages, unless it opted out:
            // contact 17 still needs a conversation to hold its STOP.
            if (i % 3 != 2 || optedOut) {
                addMessages(plan, random, staff, now, id, phone, optedOut);
            }
        }
    }
    return plan;
}

// Each entry is a column name followed by its SQL type. The names match the keys of the contact
// rows in make(), so a new field has to be added in both places.
const QStringList& ContactDemoPlan::contactColumns() {
    static const QStringList columns{
        "id uuid",     "full_name text", "company text",  "phone_primary text", "phone_mobile text", "phone_alt text",
        "email text",  "street text",    "city text",     "state text",         "zip text",          "country text",
        "timezone text", "tags text[]",  "status text",   "source text",        "assigned_user_id uuid", "is_dnc boolean",
        "sms_opted_out boolean", "created_at timestamptz"};
    return columns;
}

// Pairs with the note rows built in make().
const QStringList& ContactDemoPlan::noteColumns() {
    static const QStringList columns{"id uuid", "contact_id uuid", "user_id uuid", "body text", "created_at timestamptz"};
    return columns;
}

// Pairs with the rows from addCalls(). The answer time, disposition and notes are null in calls
// that were not completed.
const QStringList& ContactDemoPlan::callColumns() {
    static const QStringList columns{"id uuid", "user_id uuid", "direction text", "from_number text", "to_number text",
                                     "status text", "started_at timestamptz", "answered_at timestamptz", "ended_at timestamptz",
                                     "duration_seconds integer", "talk_time_seconds integer", "hangup_cause text",
                                     "contact_id uuid", "disposition text", "notes text"};
    return columns;
}

// Pairs with the rows that the lambda in addMessages() builds.
const QStringList& ContactDemoPlan::messageColumns() {
    static const QStringList columns{"id uuid", "contact_id uuid", "user_id uuid", "direction text", "from_number text",
                                     "to_number text", "body text", "status text", "created_at timestamptz"};
    return columns;
}

}  // namespace zelmo::seed
