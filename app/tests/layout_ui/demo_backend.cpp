/*
 * Answers the application's requests from fixed rows held in memory, so that pages can be laid out
 * with realistic content and no server. A request is sorted by its path first and its method
 * second; what remains is a read, whose table is the last part of the path. The rows come from a
 * map built on first use and are narrowed when one id is asked for. They are then wrapped as a
 * list or a single object, depending on the Accept header. Writes are acknowledged but not kept,
 * so a later read returns the same rows.
 */
#include "demo_backend.h"

#include <QStringList>
#include <QUrlQuery>

#include <map>
#include <string>

namespace zelmo::test {
namespace {

using supabase::test::jsonReply;

// The signed-in user comes first, followed by five colleagues. The related thread and number are
// written into the user's row, because nothing here joins tables. A change to thread `t-1` or to
// the number's owner must therefore be made in `tables()` as well.
Json profiles() {
    Json rows = Json::array({{{"id", DemoBackend::kOwnId}, {"full_name", "Sam Rivera"}, {"email", "sam@zelmo.local"},
                              {"role", "super_admin"}, {"presence", "available"}, {"is_active", true},
                              {"extension", "100"}, {"assigned_number_id", "n1"},
                              {"sms_threads",
         Json::array({{{"id", "t-1"}, {"our_number", DemoBackend::kOwnNumber}, {"contact_number", "+12125550101"},
                       {"contact_id", "c-1"}, {"assigned_user_id", DemoBackend::kOwnId},
                       {"last_message_at", "2026-03-05T14:40:00Z"},
                       {"last_message_preview", "Could we move the consultation to Thursday morning?"},
                       {"unread_count", 2}, {"contact", {{"full_name", "Zara Montgomery-Villanueva"}, {"sms_opted_out", false}}}}})},
        {"phone_numbers", {{"phone_number", DemoBackend::kOwnNumber}}}}});
    const char* names[] = {"Ana Reyes", "Bo Cruz", "Cy Tan", "Dee Santos", "Eli Navarro"};
    const char* roles[] = {"agent", "agent", "admin", "agent", "member"};
    const char* presence[] = {"available", "busy", "away", "offline", "available"};
    // The three arrays are read by the same index and need five entries each. The index plus one
    // gives the ids `u-1` to `u-5` and the extensions 101 to 105, next to the user's own 100.
    // Index 3, Dee Santos, is the inactive account.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        rows.push_back({{"id", "u-" + n}, {"full_name", names[i]}, {"email", "user" + n + "@zelmo.local"}, {"role", roles[i]},
                        {"presence", presence[i]}, {"is_active", i != 3}, {"extension", "10" + n},
                        {"created_at", "2026-01-0" + n + "T09:00:00Z"}});
    }
    return rows;
}

// Eight contacts with long names, for columns that have to cope with them. The first, `c-1`, has
// the name and number +12125550101 that the text thread refers to, so the two must be changed
// together.
Json contacts() {
    const char* names[] = {"Zara Montgomery-Villanueva", "Ada Abernathy-Lovelace", "Benedict Okonkwo", "Carmen Delacroix",
                           "Dmitri Alexandrovich", "Esperanza Gutierrez", "Fitzgerald Oyelaran", "Genevieve Castellano"};
    const char* statuses[] = {"new", "contacted", "qualified", "customer", "inactive", "new", "contacted", "qualified"};
    Json rows = Json::array();
    for (int i = 0; i < 8; ++i) {
        // One digit is appended to the phone number, so a tenth contact would get a number that is
        // one digit too long.
        const std::string n = std::to_string(i + 1);
        // The assigned agent is given both as an id and as a nested object with the name; both
        // point to Ana Reyes, who is `u-1` in the profiles. Index 4, Dmitri Alexandrovich, is the
        // one marked `is_dnc`.
        rows.push_back({{"id", "c-" + n}, {"full_name", names[i]}, {"phone_primary", "+1212555010" + n},
                        {"phone_primary_e164", "+1212555010" + n}, {"email", "contact" + n + "@example.com"},
                        {"company", "Northwind Trading Company"}, {"city", "New York"}, {"state", "NY"},
                        {"status", statuses[i]}, {"tags", Json::array({"vip", "callback"})}, {"source", "import"},
                        {"assigned_user_id", "u-1"}, {"assigned", {{"full_name", "Ana Reyes"}}}, {"is_dnc", i == 4},
                        {"sms_opted_out", false}, {"last_contacted_at", "2026-03-04T16:30:00Z"}});
    }
    return rows;
}

// One booking for each entry of `stages`, where "pending" stands twice. The category and agent are
// nested in each row and repeat what the tables hold for `cat-1` and `u-1`.
Json bookings() {
    const char* stages[] = {"pending", "calling", "voice_mail", "hangup", "confirmed", "rejected", "returned", "pending"};
    Json rows = Json::array();
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        // The remainder spreads the bookings over three days: indexes 0, 1 and 2 fall on 5, 6 and
        // 7 March, and index 3 is back on the 5th. References run from BK-2026-001 to BK-2026-008.
        rows.push_back({{"id", "b-" + n}, {"reference", "BK-2026-00" + n}, {"category_id", "cat-1"},
                        {"booking_categories", {{"name", "Consultation"}, {"color", "#0F6CBD"}}}, {"agent_id", "u-1"},
                        {"agent", {{"full_name", "Ana Reyes"}}}, {"name", "Esperanza Gutierrez"}, {"age", 42},
                        {"country", "Philippines"}, {"number", "+639171234567"}, {"email", "client@example.com"},
                        {"schedule_date", "2026-03-0" + std::to_string(5 + i % 3)}, {"schedule_time", "10:30"},
                        {"timezone", "Asia/Manila"}, {"leads_source", "Facebook"}, {"remarks", "Prefers mornings"},
                        {"booking_status", stages[i]}, {"email_status", "sent"}, {"sms_status", "pending"},
                        {"submitted_at", "2026-03-04T08:00:00Z"}, {"edit_requested", false}});
    }
    return rows;
}

Json auditLogs() {
    Json rows = Json::array();
    const char* actions[] = {"update_role", "delete_contact", "update_settings", "create_user", "export_contacts"};
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        // The entries are an hour apart, from 11:00 to 15:00, as the counter becomes the second
        // digit of the hour. The old and new values share their keys, so a page can set them side
        // by side, and their notes are long enough to test wrapping.
        rows.push_back({{"id", "a-" + n}, {"action", actions[i]}, {"entity_type", "profiles"}, {"entity_id", "u-" + n},
                        {"created_at", "2026-03-05T1" + n + ":00:00Z"},
                        {"user", {{"full_name", "Sam Rivera"}, {"email", "sam@zelmo.local"}}},
                        {"old_value", {{"role", "agent"}, {"note", "A long explanation of the value before the change"}}},
                        {"new_value", {{"role", "admin"}, {"note", "A long explanation of the value after the change"}}},
                        {"ip_address", "203.0.113.7"}, {"user_agent", "MarlinVox/1.0 (Windows NT 10.0; Win64; x64)"}});
    }
    return rows;
}

// Built once, on the first call, and then handed out by const reference, so requests cannot alter
// each other's data. The keys are the table names as they appear in the request path.
const std::map<QString, Json>& tables() {
    static const std::map<QString, Json> rows{
        {"profiles", profiles()},
        {"contacts", contacts()},
        {"bookings", bookings()},
        {"audit_logs", auditLogs()},
        {"booking_categories",
         Json::array({{{"id", "cat-1"}, {"name", "Consultation"}, {"color", "#0F6CBD"}, {"is_active", true}, {"sort_order", 0}},
                      {{"id", "cat-2"}, {"name", "Follow-up visit"}, {"color", "#15803D"}, {"is_active", true}, {"sort_order", 1}}})},
        {"email_templates",
         Json::array({{{"id", "t1"}, {"category_id", "cat-1"}, {"subject", "Your consultation"}, {"body_html", "<p>Hi</p>"},
                       {"cc", Json::array()}, {"bcc", Json::array()}, {"is_active", true}, {"updated_at", nullptr},
                       {"booking_categories", nullptr}, {"email_attachments", Json::array()}}})},
        {"smtp_settings",
         Json::array({{{"id", "s1"}, {"host", "smtp.example.com"}, {"port", 587}, {"username", "mailer@example.com"},
                       {"encryption", "tls"}, {"from_name", "ZELMO BPO"}, {"from_email", "no-reply@example.com"},
                       {"reply_to", nullptr}, {"is_active", true}, {"password_set", true}, {"updated_at", nullptr},
                       {"updated_by", nullptr}}})},
        {"telnyx_settings", Json::array({{{"id", "x1"}, {"connection_id", "conn-1"}, {"registration_status", "pending"}}})},
        {"sms_templates",
         Json::array({{{"id", "m1"}, {"name", "Reminder"}, {"body", "Hi {name}, see you tomorrow at {time}.\nReply YES to confirm."},
                       {"booking_category_id", "cat-1"}, {"booking_categories", {{"name", "Consultation"}}}},
                      {{"id", "m2"}, {"name", "Thanks"}, {"body", "Thanks 🙂 See you soon!"}, {"booking_category_id", nullptr},
                       {"booking_categories", nullptr}},
                      {{"id", "m3"}, {"name", "Booking confirmed"},
                       {"body", "Hi {name},\nyour booking is confirmed.\nDate: {date} at {time}\nPlace: 12 Harbour Road\n"
                                "Reply STOP to opt out."},
                       {"booking_category_id", "cat-1"}, {"booking_categories", {{"name", "Consultation"}}}}})},
        {"sms_threads",
         Json::array({{{"id", "t-1"}, {"our_number", DemoBackend::kOwnNumber}, {"contact_number", "+12125550101"},
                       {"contact_id", "c-1"}, {"assigned_user_id", DemoBackend::kOwnId},
                       {"last_message_at", "2026-03-05T14:40:00Z"},
                       {"last_message_preview", "Could we move the consultation to Thursday morning?"},
                       {"unread_count", 2}, {"contact", {{"full_name", "Zara Montgomery-Villanueva"}, {"sms_opted_out", false}}}}})},
        {"phone_numbers",
         Json::array({{{"id", "n1"}, {"phone_number", DemoBackend::kOwnNumber}, {"assigned_user_id", DemoBackend::kOwnId},
                       {"supports_voice", true}, {"supports_sms", true}, {"status", "active"}}})},
    };
    return rows;
}

}  // namespace

// Returns a copy that the caller may filter. An unknown table gives an empty array instead of a
// failure, so a page without demo data shows its empty state.
Json DemoBackend::rows(const QString& table) {
    const auto found = tables().find(table);
    return found != tables().end() ? found->second : Json::array();
}

supabase::HttpResponse DemoBackend::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    // This comes before the check of the method: a function called by POST must get an object with
    // 200, not the empty array with 201 that a write gets.
    if (path.contains(QStringLiteral("/functions/v1/"))) {
        return jsonReply(200, Json::object());
    }
    if (request.method != "GET") {
        return jsonReply(201, Json::array());
    }
    // The class name is needed here, since the local `rows` already hides the function of that
    // name. A path ending in `/contacts` gives the table `contacts`.
    Json rows = DemoBackend::rows(path.section(QLatin1Char('/'), -1));
    // A read of one record by its id (a contact's details) finds that record.
    const QString id = QUrlQuery(request.url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    // For `id=eq.c-3` the first three characters are cut off and `c-3` is compared. Other filters,
    // sorting and limits are not applied, so such reads get the whole table.
    if (id.startsWith(QLatin1String("eq."))) {
        Json found = Json::array();
        for (const Json& row : rows) {
            // The type is checked before the value is taken out, as reading a string from another
            // JSON type throws.
            if (row.contains("id") && row["id"].is_string() && row["id"].get<std::string>() == id.mid(3).toStdString()) {
                found.push_back(row);
            }
        }
        rows = std::move(found);
    }
    return reply(request, rows);
}

supabase::HttpResponse DemoBackend::reply(const supabase::HttpRequest& request, const Json& rows) {
    const QByteArray range = "*/" + QByteArray::number(qsizetype(rows.size()));
    // A client that wants exactly one row says so in its Accept header and expects a bare object.
    // Without a row it gets 406 with the code PGRST116, which also keeps `front()` from being
    // called on an empty array.
    if (supabase::test::headerOf(request, "Accept").contains("vnd.pgrst.object")) {
        if (rows.empty()) {
            return jsonReply(406, {{"code", "PGRST116"}, {"message", "no rows"}});
        }
        return jsonReply(200, rows.front(), {{"Content-Range", range}});
    }
    return jsonReply(200, rows, {{"Content-Range", range}});
}

}  // namespace zelmo::test
