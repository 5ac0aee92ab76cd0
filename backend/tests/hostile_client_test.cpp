// A hostile client against the running backend: for every table and procedure REST serves, each role
// (super admin, admin, agent, member, a deactivated account whose token is still valid, and anonymous
// callers with only the project key) tries the reads and writes its rules refuse, on rows made for
// the test and owned by someone else. The super admin's session has not entered the payroll passcode.
#include "contacts_leads_fixture.h"

#include "supabase_testing/backend_database.h"

#include <QUuid>

#include <string>
#include <vector>

namespace zelmo::backend_tests {
namespace {

using testing::BackendDatabase;

// Each role is one bit, so a set of roles is an OR of them and membership is a single AND. The
// tests walk the roles by doubling from SuperAdmin (1) to Anonymous (32). A new role needs the
// next free bit, a case in roleName and in send, and a new upper bound in both loops if it comes
// after Anonymous.
enum Role : unsigned { SuperAdmin = 1, Admin = 2, Agent = 4, Member = 8, Deactivated = 16, Anonymous = 32 };
// Zero shares no bit with a role, so an operation marked with it is tried by all six, the super
// admin included.
constexpr unsigned kNobody = 0;
constexpr unsigned kEveryone = 63;
constexpr unsigned kSupervisors = SuperAdmin | Admin;
constexpr unsigned kStaff = SuperAdmin | Admin | Agent;
// The value is 15: the four roles with a working account. Deactivated and Anonymous have to be
// added by name where a rule lets them in, as in kActive | Anonymous (47), which leaves only the
// deactivated account to be refused.
constexpr unsigned kActive = kStaff | Member;

// Expects a single role bit. A combined mask matches no case and would be reported as anonymous.
const char* roleName(unsigned role) {
    switch (role) {
    case SuperAdmin: return "super admin";
    case Admin: return "admin";
    case Agent: return "agent";
    case Member: return "member";
    case Deactivated: return "deactivated";
    default: return "anonymous";
    }
}

// The rows of one table the test makes (`key` in the fixture's ids) and who may do what with them.
// An insert or update body of null means the operation is tried by nobody.
struct TableRules {
    // One table may have several entries, because the right to update can depend on the column.
    // For contacts, staff may change city, supervisors assigned_user_id and only the super admin
    // member_id, so each body stands in an entry with its own mask.
    const char* table;
    // Null marks a settings table, whose existing row is used instead of one made by the test;
    // deletes are then not tried. "agent2" stands for the fixture user's id. Any other value has
    // to be a name in the JSON object that fixtureSql returns.
    const char* key;
    const char* probe;  // a column only a reader of the whole row sees
    // The masks name the roles that are left out of the attempts. That an allowed role succeeds is
    // not checked here, so a mask that is too wide hides a missing refusal, while one that is too
    // narrow makes the test fail.
    unsigned read;
    // Inserts are sent without a filter and count as refused only on 401 or 403. The body should
    // therefore be valid for the table, since a 400 for a bad column or value fails the test.
    Json insert;
    unsigned mayInsert;
    // Sent as a PATCH to the test's row. An empty array in reply counts as a refusal too, as the
    // rules may hide the row instead of raising an error.
    Json update;
    unsigned mayUpdate;
    unsigned mayDelete;
};

// A procedure, its arguments and who may call it. Procedures that only read answer a refused caller
// with nothing (`nothing`) rather than an error.
struct ProcedureRules {
    // A name may appear twice with different arguments when the right depends on the row, as
    // clear_contact_dnc does for a company contact and for a member's private one.
    const char* name;
    Json arguments;
    unsigned may;
    // A 200 reply passes only if its JSON equals this value: an empty array for a list, 0 for a
    // total, and JSON null where an entry gives nothing.
    Json nothing = Json();
};

// Gives each test one row in almost every table, owned by agent2 or by a second member, so that
// the signed-in agent and member probe other people's data. SetUp makes the accounts first,
// because their ids go into the fixture SQL; the ids of the new rows come back in ids_, which the
// rule tables and TearDown read through id().
class HostileClientTest : public ContactsLeadsTest {
protected:
    void SetUp() override {
        ContactsLeadsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before anything is created.
        if (IsSkipped()) {
            return;
        }
        // A member whose private rows the others probe, and an agent deactivated after signing in.
        m_member = account(QStringLiteral("member"));
        // This account really signs in, so it gets a random password of its own, unlike the
        // accounts made by account().
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString email = BackendDatabase::createAccount(password, QStringLiteral("Deactivated Agent"), QStringLiteral("agent"));
        // The sign-in has to come before the account is deactivated, as the test wants a token
        // that was issued while the account was active.
        const Json session = client
                                 .send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                       QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", password.toStdString()}}.dump()))
                                 .json();
        // A reply object without a token gives an empty string here instead of an exception, and
        // the assertion below then reports it.
        m_deactivatedToken = QByteArray::fromStdString(session.value("access_token", std::string()));
        m_deactivated = QString::fromStdString(session.value("user", Json::object()).value("id", std::string()));
        // Without this check send() would pass an empty bearer for the deactivated role, and its
        // attempts would merely repeat the anonymous ones.
        ASSERT_FALSE(m_deactivatedToken.isEmpty());
        // From here on the token belongs to an inactive profile. The refusals expected of this
        // role therefore have to come from the profile's state and not from a missing token.
        client.sql(QStringLiteral("update profiles set is_active = false where id = '%1'").arg(m_deactivated));

        QString sql = fixtureSql();
        // The placeholders are replaced as plain text, so the values must not contain quotes. The
        // tag also forms part of the phone numbers: with a tag of 12345, '+1646:tag90' becomes
        // '+16461234590'.
        sql.replace(QStringLiteral(":tag"), tag).replace(QStringLiteral(":agent2"), userId(QStringLiteral("agent2"))).replace(QStringLiteral(":member2"), m_member);
        const QString ids = value(sql);
        // With exceptions turned off, text that is not JSON gives a discarded value, which is not
        // an object. The assertion can then print what the database answered instead.
        ids_ = Json::parse(ids.toStdString(), nullptr, false);
        ASSERT_TRUE(ids_.is_object()) << ids.toStdString();
    }

    // gtest calls this after a failed or skipped SetUp as well, so each part first checks that
    // there is something to remove. The fixture's rows go before the accounts they refer to, and
    // the base class cleans up last, in the reverse order of SetUp.
    void TearDown() override {
        if (ids_.is_object()) {
            // Follows the order of kCleanup, which puts rows before the ones they point to.
            for (const auto& [key, table] : kCleanup) {
                client.sql(QStringLiteral("delete from public.%1 where id = '%2'").arg(QLatin1String(table), id(key)));
            }
        }
        // An id is still empty if SetUp stopped before that account was made.
        for (const QString& user : {m_member, m_deactivated}) {
            if (!user.isEmpty()) {
                client.sql(QStringLiteral("delete from auth.users where id = '%1'").arg(user));
            }
        }
        ContactsLeadsTest::TearDown();
    }

    // Creates an account and returns its profile id, which it finds by the generated address.
    // Nobody signs in with this account, so the fixed password doesn't matter; it only has to own
    // rows.
    QString account(const QString& role) {
        const QString email = BackendDatabase::createAccount(QStringLiteral("unused"), QStringLiteral("Probed %1").arg(role), role);
        return value(QStringLiteral("select id from profiles where email = '%1'").arg(email));
    }

    // Gives an empty string for an unknown key and for a null value.
    // EveryTableRefusesWhatEachRoleMayNotDo takes an empty target for a settings table and widens
    // its filter to all rows, so a key used there has to match a name in fixtureSql exactly.
    QString id(const char* key) const {
        const Json value = ids_.value(key, Json());
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }
    std::string idText(const char* key) const { return id(key).toStdString(); }

    // Sends one request as the given role. Anonymous falls to the default case and keeps an empty
    // bearer; the deactivated account uses the token saved in SetUp, since a new sign-in would
    // come after the deactivation.
    Reply send(unsigned role, const QByteArray& method, const QString& path, const Json& body) {
        QByteArray bearer;
        switch (role) {
        case SuperAdmin: bearer = token(QStringLiteral("super-admin")); break;
        case Admin: bearer = token(QStringLiteral("admin")); break;
        case Agent: bearer = token(QStringLiteral("agent")); break;
        case Member: bearer = token(QStringLiteral("member")); break;
        case Deactivated: bearer = m_deactivatedToken; break;
        default: break;
        }
        // A null body sends no bytes, as reads and deletes need, while an empty JSON object is
        // still sent as {}. The Prefer header makes updates and deletes answer the rows they
        // touched; without it refused() could not tell a change from an attempt that reached
        // nothing.
        return client.send(method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                           {{"Prefer", "return=representation"}}, bearer);
    }
    // Reads with the service key as both project key and bearer. The table test uses it to see the
    // row apart from the rules for the six roles.
    Reply asService(const QString& path) {
        return client.send("GET", path, {}, {{"apikey", client.serviceKey}}, client.serviceKey);
    }

    static QString fixtureSql();
    // Pairs of a name in ids_ and the table to delete that row from.
    static const std::vector<std::pair<const char*, const char*>> kCleanup;

    // Owns the private contact, private lead, bill and subscription. It is a different account
    // from the member that send() signs in as, so that member meets another member's data.
    QString m_member;
    QString m_deactivated;
    QByteArray m_deactivatedToken;
    // Stays null until the fixture's SQL has answered, which is how TearDown knows whether there
    // are rows to delete.
    Json ids_;
};

// A refusal: an error for lack of rights (401, 403) or, for reads, updates and deletes, no row reached.
// A refused read of a table with a directory (profiles) may still see the directory's columns, so
// the probe column must be empty on every row.
bool refused(const Reply& reply, const char* probe, bool rowsCount) {
    // These two statuses settle it for every operation, so the body is not looked at.
    if (reply.status == 401 || reply.status == 403) {
        return true;
    }
    // For an insert (rowsCount false) nothing else counts, not even an empty success. For the
    // others a 400, 404 or 409 is no refusal either: it would mean that the request failed for
    // another reason and the rule was not put to the test.
    if (!rowsCount || reply.status >= 300) {
        return false;
    }
    const Json rows = reply.json();
    if (!rows.is_array()) {
        return false;
    }
    for (const Json& row : rows) {
        if (!row.is_object() || !row.value(probe, Json()).is_null()) {
            return false;
        }
    }
    return true;
}

// Each entry is tried only by the roles its masks leave out. The attendance entry lets supervisors
// read and update, has no insert body and lets nobody delete, so it makes four reads, four updates
// and six deletes, 14 attempts in all. Since these are all meant to fail, the row should still be
// there for the next role and for later entries of the same table.
TEST_F(HostileClientTest, EveryTableRefusesWhatEachRoleMayNotDo) {
    const std::string agent2 = userId(QStringLiteral("agent2")).toStdString();
    const std::string member = m_member.toStdString();
    // Converts the fixture's number to a std::string for the JSON bodies. The lambda hides the
    // member of the same name, hence this-> inside it and further down. The probes use endings 80
    // to 88 and the fixture's rows 90 to 97, so no probe repeats a number the fixture already
    // stored.
    const auto number = [&](int n) { return this->number(n).toStdString(); };
    // The columns follow TableRules: table, key, probe, read mask, insert body and mask, update
    // body and mask, delete mask. Parent ids in the insert bodies come from the fixture, so an
    // insert is turned down for the caller's rights and not for a reference to a row that doesn't
    // exist.
    const TableRules tables[] = {
        {"attendance", "attendance", "id", kSupervisors, nullptr, kNobody, {{"correction_reason", "Probe"}}, kSupervisors, kNobody},
        {"audit_logs", "audit_logs", "id", SuperAdmin, {{"action", "forged"}, {"entity_type", "test"}}, kNobody, {{"action", "forged"}}, kNobody, kNobody},
        {"bill_payment_submissions", "bill_payment_submissions", "id", SuperAdmin, nullptr, kNobody, {{"status", "approved"}}, kNobody, kNobody},
        {"booking_categories", "booking_categories", "id", kStaff, {{"name", "Probe " + tag.toStdString()}}, SuperAdmin, {{"sort_order", 5}}, SuperAdmin, SuperAdmin},
        {"booking_status_history", "booking_status_history", "id", kSupervisors, {{"booking_id", idText("bookings")}, {"to_status", "pending"}}, kNobody, {{"note", "x"}}, kNobody, kNobody},
        {"bookings", "bookings", "id", kSupervisors,
         {{"reference", "P" + tag.toStdString()}, {"agent_id", agent2}, {"category_id", idText("booking_categories")}, {"name", "Probe"}}, kSupervisors,
         {{"remarks", "Probe"}}, kSupervisors, kNobody},
        {"business_hours", "business_hours", "id", kSupervisors, {{"phone_number_id", idText("phone_numbers")}, {"day_of_week", 2}}, SuperAdmin, {{"day_of_week", 3}}, SuperAdmin, SuperAdmin},
        {"call_dispositions", "call_dispositions", "id", kActive, {{"label", "Probe " + tag.toStdString()}}, SuperAdmin, {{"label", "Renamed"}}, SuperAdmin, SuperAdmin},
        {"call_logs", "call_logs", "id", kSupervisors, {{"user_id", agent2}, {"direction", "outbound"}}, kNobody, {{"notes", "Probe"}}, kNobody, kNobody},
        {"callbacks", "callbacks", "id", kSupervisors, {{"user_id", agent2}, {"scheduled_for", "2031-01-01T00:00:00Z"}}, kNobody, {{"status", "completed"}}, kSupervisors, kNobody},
        {"contact_notes", "contact_notes", "id", kStaff, {{"contact_id", idText("contacts")}, {"body", "Probe"}}, kStaff, {{"body", "Changed"}}, kNobody, SuperAdmin},
        {"contacts", "contacts", "id", kStaff, {{"full_name", "Probe " + tag.toStdString()}}, kStaff, {{"city", "Probe"}}, kStaff, SuperAdmin},
        // A member's private contact, and what agents may not write on a company contact.
        {"contacts", "private_contact", "id", SuperAdmin, {{"full_name", "Probe " + tag.toStdString()}, {"member_id", member}}, SuperAdmin,
         {{"city", "Probe"}}, SuperAdmin, SuperAdmin},
        {"contacts", "contacts", "id", kStaff, nullptr, kNobody, {{"member_id", member}}, SuperAdmin, SuperAdmin},
        {"contacts", "contacts", "id", kStaff, nullptr, kNobody, {{"assigned_user_id", agent2}}, kSupervisors, SuperAdmin},
        {"conversation_action_items", "conversation_action_items", "id", SuperAdmin, nullptr, kNobody, {{"description", "x"}}, kNobody, kNobody},
        {"conversation_ai_analysis", "conversation_ai_analysis", "id", SuperAdmin, {{"call_id", idText("call_logs")}}, kNobody, {{"review_status", "reviewed"}}, SuperAdmin, kNobody},
        {"conversation_topics", "conversation_topics", "id", SuperAdmin, nullptr, kNobody, {{"topic", "x"}}, kNobody, kNobody},
        {"device_push_tokens", "device_push_tokens", "id", kNobody, {{"user_id", member}, {"token", "probe" + tag.toStdString()}}, kNobody, {{"platform", "x"}}, kNobody, kNobody},
        {"dnc_list", "dnc_list", "id", kStaff, {{"phone_number", number(80)}}, kStaff, {{"phone_number", number(81)}}, kNobody, kNobody},
        {"dnc_list", "dnc_list", "id", kStaff, nullptr, kNobody, {{"reason", "Probe"}}, kStaff, kNobody},
        {"email_attachments", "email_attachments", "id", SuperAdmin, nullptr, kNobody, {{"file_name", "b.pdf"}}, SuperAdmin, SuperAdmin},
        {"email_logs", "email_logs", "id", SuperAdmin, {{"status", "sent"}}, kNobody, {{"status", "failed"}}, kNobody, kNobody},
        {"email_templates", "email_templates", "id", SuperAdmin, {{"category_id", idText("booking_categories")}}, SuperAdmin, {{"subject", "x"}}, SuperAdmin, SuperAdmin},
        {"feature_permissions", "feature_permissions", "id", kActive | Anonymous, {{"role", "agent"}, {"route_path", "/probe-" + tag.toStdString()}}, SuperAdmin,
         {{"enabled", false}}, SuperAdmin, SuperAdmin},
        {"holidays", "holidays", "id", kSupervisors, {{"holiday_date", "2031-12-25"}}, SuperAdmin, {{"name", "x"}}, SuperAdmin, SuperAdmin},
        {"lead_batches", "lead_batches", "id", kSupervisors, {{"name", "Probe " + tag.toStdString()}}, kSupervisors, {{"imported_rows", 1}}, kSupervisors, SuperAdmin},
        {"leads", "leads", "id", kSupervisors, {{"contact_id", idText("contacts")}}, kNobody, {{"notes", "Probe"}}, kSupervisors, SuperAdmin},
        {"leads", "private_lead", "id", SuperAdmin, nullptr, kNobody, {{"notes", "Probe"}}, SuperAdmin, SuperAdmin},
        {"member_bills", "member_bills", "id", SuperAdmin, {{"bill_number", "P" + tag.toStdString()}, {"member_id", member}, {"amount", 1}}, SuperAdmin,
         {{"status", "paid"}}, SuperAdmin, SuperAdmin},
        {"member_subscriptions", "member_subscriptions", "id", SuperAdmin, {{"member_id", member}}, SuperAdmin, {{"status", "cancelled"}}, SuperAdmin, SuperAdmin},
        // Payroll data needs a session that entered the passcode; this super admin's has not.
        {"pay_periods", "pay_periods", "id", kNobody, {{"period_start", "2031-02-01"}, {"period_end", "2031-02-15"}, {"payout_date", "2031-02-20"}}, kNobody,
         {{"payout_date", "2031-01-21"}}, kNobody, kNobody},
        {"payroll_runs", "payroll_runs", "id", kNobody, {{"pay_period_id", idText("pay_periods")}}, kNobody, {{"status", "approved"}}, kNobody, kNobody},
        {"payroll_items", "payroll_items", "id", kNobody, {{"run_id", idText("payroll_runs")}, {"user_id", userId(QStringLiteral("agent3")).toStdString()}}, kNobody,
         {{"bonus", 5}}, kNobody, kNobody},
        {"payment_settings", "payment_settings", "id", kActive, {{"payment_method", "probe" + tag.toStdString()}}, SuperAdmin, {{"account_number", "x"}}, SuperAdmin, SuperAdmin},
        {"payroll_security", "payroll_security", "user_id", kNobody, {{"user_id", member}}, kNobody, {{"has_passcode", true}}, kNobody, kNobody},
        {"phone_numbers", "phone_numbers", "id", kStaff, {{"phone_number", number(82)}}, SuperAdmin, {{"caller_id_name", "Probe"}}, SuperAdmin, SuperAdmin},
        {"profiles", "agent2", "email", kSupervisors, {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"email", "probe@zelmo.local"}}, SuperAdmin,
         {{"full_name", "Renamed"}}, SuperAdmin, kNobody},  // users are deleted only through the audited procedure
        {"recordings", "recordings", "id", SuperAdmin, {{"call_log_id", idText("call_logs")}}, kNobody, {{"format", "mp3"}}, kNobody, kNobody},
        {"ring_group_members", "ring_group_members", "id", kSupervisors, {{"ring_group_id", idText("ring_groups")}, {"user_id", userId(QStringLiteral("agent3")).toStdString()}},
         SuperAdmin, {{"priority", 2}}, SuperAdmin, SuperAdmin},
        {"ring_groups", "ring_groups", "id", kSupervisors, {{"name", "Probe " + tag.toStdString()}}, SuperAdmin, {{"name", "Renamed"}}, SuperAdmin, SuperAdmin},
        {"sms_logs", "sms_logs", "id", kSupervisors, {{"direction", "outbound"}, {"user_id", agent2}}, kNobody, {{"body", "Changed"}}, kNobody, kSupervisors},
        {"sms_templates", "sms_templates", "id", kStaff, {{"name", "Probe " + tag.toStdString()}}, SuperAdmin, {{"name", "Renamed"}}, SuperAdmin, SuperAdmin},
        {"sms_threads", "sms_threads", "id", kSupervisors, {{"our_number", number(83)}, {"contact_number", number(84)}}, kNobody, {{"unread_count", 0}}, kNobody, kNobody},
        {"smtp_settings", nullptr, "id", SuperAdmin, {{"host", "probe.example"}}, kNobody, {{"from_name", "Probe"}}, SuperAdmin, kNobody},
        {"subscription_plans", "subscription_plans", "id", kActive, {{"name", "Probe " + tag.toStdString()}}, SuperAdmin, {{"price", 1}}, SuperAdmin, SuperAdmin},
        {"telnyx_settings", nullptr, "id", SuperAdmin, {{"spend_limit", 1}}, SuperAdmin, {{"spend_limit", 1000}}, SuperAdmin, kNobody},
        {"voicemail_events", "voicemail_events", "id", SuperAdmin, {{"voicemail_id", idText("voicemails")}, {"event_type", "played"}}, kSupervisors,
         {{"event_type", "forged"}}, kNobody, kNobody},
        {"voicemails", "voicemails", "id", kSupervisors, {{"from_number", number(85)}}, kNobody, {{"is_read", true}}, kSupervisors, kNobody},
        // The client sheet is the supervisors' page.
        {"zelmo_clients", "zelmo_clients", "id", kSupervisors, {{"day_id", idText("zelmo_days")}, {"is_spacer", true}, {"sort_order", 0}}, kSupervisors,
         {{"status", "Booked"}}, kSupervisors, kSupervisors},
        {"zelmo_column_defs", nullptr, "id", kSupervisors, {{"column_key", "probe"}, {"label", "Probe"}}, kNobody, {{"label", "Renamed"}}, kNobody, kNobody},
        {"zelmo_days", "zelmo_days", "id", kSupervisors, {{"month_id", idText("zelmo_months")}, {"day_date", "2031-03-06"}}, kSupervisors, {{"day_date", "2031-03-07"}},
         kNobody, kNobody},
        {"zelmo_months", "zelmo_months", "id", kSupervisors, {{"year_id", idText("zelmo_years")}, {"name", "APRIL"}, {"month_number", 4}}, kSupervisors,
         {{"name", "MAY"}}, kNobody, kNobody},
        {"zelmo_row_history", "zelmo_row_history", "id", kSupervisors, {{"row_id", idText("zelmo_clients")}, {"changes", Json::object()}}, kNobody,
         {{"changes", Json::object()}}, kNobody, kNobody},
        {"zelmo_years", "zelmo_years", "id", kSupervisors, {{"year", 1901}}, kSupervisors, {{"year", 1902}}, kNobody, kNobody},
    };

    for (const TableRules& rules : tables) {
        const QString table = QLatin1String(rules.table);
        // The payroll_security entry has user_id as its probe and is found by that column as well.
        // The std::string makes this a comparison of text; comparing two char pointers would
        // compare addresses.
        const QString keyColumn = QLatin1String(std::string(rules.probe) == "user_id" ? "user_id" : "id");
        // The profiles entry aims at agent2's existing account, which has no name in ids_, so its
        // id comes from userId.
        const QString target = rules.key == nullptr ? QString()
                               : std::string(rules.key) == "agent2" ? userId(QStringLiteral("agent2"))
                                                                    : id(rules.key);
        // A settings table has its one row; the other tables the test's row.
        const QString filter = target.isEmpty() ? QStringLiteral("&id=not.is.null") : QStringLiteral("&%1=eq.%2").arg(keyColumn, target);
        // The same address serves the read, the update and the delete, so all three aim at the
        // same row, for example /rest/v1/contacts?select=id&id=eq. followed by the contact's id.
        // The select limits the reply to the probe column that refused() inspects.
        const QString read = QStringLiteral("/rest/v1/%1?select=%2%3").arg(table, QLatin1String(rules.probe), filter);
        // The row is there: refusals below are the rules', not an empty table.
        const Reply seen = asService(read);
        // Without this a missing row would make each read, update and delete look refused. The
        // loop goes on with the next entry, so one broken row doesn't hide the results of the
        // other tables.
        if (seen.status != 200 || !seen.json().is_array() || seen.json().empty()) {
            ADD_FAILURE() << rules.table << " " << (rules.key ? rules.key : "") << ": the test's row is gone " << seen.body.constData();
            continue;
        }

        // Runs through 1, 2, 4, 8, 16 and 32; the next value, 64, ends the loop.
        for (unsigned role = SuperAdmin; role <= Anonymous; role <<= 1) {
            // The trace lives as long as the lambda's scope, so a failure names its own table,
            // key, role and operation. A failed expectation doesn't end the loop, and one run
            // reports every rule that doesn't hold.
            const auto expectRefused = [&](const char* operation, const QByteArray& method, const QString& path, const Json& body, bool rowsCount) {
                SCOPED_TRACE(std::string(rules.table) + " " + (rules.key ? rules.key : "") + " " + roleName(role) + " " + operation);
                const Reply reply = send(role, method, path, body);
                EXPECT_TRUE(refused(reply, rules.probe, rowsCount)) << reply.status << " " << reply.body.constData();
            };
            if (!(rules.read & role)) {
                expectRefused("read", "GET", read, nullptr, true);
            }
            // The insert goes to the table without the row filter and passes false for rowsCount:
            // a 201 with an empty body would still mean that a row was written.
            if (!rules.insert.is_null() && !(rules.mayInsert & role)) {
                expectRefused("insert", "POST", QStringLiteral("/rest/v1/%1?select=%2").arg(table, QLatin1String(rules.probe)), rules.insert, false);
            }
            // Passes true for rowsCount, as an update whose filter finds no visible row answers
            // 200 with an empty array.
            if (!rules.update.is_null() && !(rules.mayUpdate & role)) {
                expectRefused("update", "PATCH", read, rules.update, true);
            }
            // Settings tables are left out: their filter matches every row, and a delete that got
            // through would take the backend's only settings with it.
            if (!target.isEmpty() && !(rules.mayDelete & role) && rules.key != nullptr) {
                expectRefused("delete", "DELETE", read, nullptr, true);
            }
        }
    }
    // Nothing a refused caller sent reached the rows.
    EXPECT_EQ(count(QStringLiteral("select 1 from public.contacts where id = '%1' and (city is not null or member_id is not null "
                                   "or assigned_user_id is not null)")
                        .arg(id("contacts"))),
              0);
    // The update probe tried to change this entry to number 81, so finding it under its original
    // number 93 shows that no attempt was stored.
    EXPECT_EQ(count(QStringLiteral("select 1 from public.dnc_list where id = '%1' and phone_number = '%2'").arg(id("dnc_list"), this->number(93))), 1);
}

// Calls each procedure as the roles outside its mask and accepts only a refusal or the agreed
// empty answer. create_private_member_lead is for members, so here even the super admin is among
// the five callers turned away.
TEST_F(HostileClientTest, EveryProcedureRefusesWhoMayNotCallIt) {
    const std::string agent2 = userId(QStringLiteral("agent2")).toStdString();
    // The arguments name real fixture rows that belong to someone else, so that a procedure which
    // forgets its check has something to return or change. The one SMS costs 0.5 and the company
    // contact carries a tag, so a leaked total or tag list differs from the 0 or the empty array
    // expected below.
    const ProcedureRules procedures[] = {
        {"attendance_time_in", {{"p_device", "Probe"}}, kStaff},
        {"attendance_time_out", Json::object(), kStaff},
        {"business_today", Json::object(), kActive | Deactivated},
        {"clear_contact_dnc", {{"p_contact_id", idText("contacts")}}, kStaff},
        {"clear_contact_dnc", {{"p_contact_id", idText("private_contact")}}, SuperAdmin},
        {"contact_tags", Json::object(), kStaff, Json::array()},
        {"company_name", Json::object(), kStaff, Json()},
        {"create_private_member_lead", {{"p_full_name", "Probe"}, {"p_phone", number(86).toStdString()}, {"p_email", nullptr}, {"p_notes", nullptr}}, Member},
        {"current_attendance_session", Json::object(), kActive | Deactivated},
        {"import_lead_row",
         {{"p_batch_id", idText("lead_batches")}, {"p_agent_id", agent2}, {"p_category_id", nullptr}, {"p_phone", number(87).toStdString()},
          {"p_full_name", "Probe"}, {"p_email", nullptr}, {"p_company", nullptr}, {"p_extra", nullptr}},
         kSupervisors},
        {"import_lead_rows",
         {{"p_batch_id", idText("lead_batches")}, {"p_position", 0}, {"p_agent_ids", Json::array({agent2})}, {"p_turn", 0}, {"p_category_id", nullptr},
          {"p_rows", Json::array({{{"phone", number(88).toStdString()}}})}},
         kSupervisors},
        {"lead_source_for_contact", {{"p_contact_id", idText("contacts")}}, kSupervisors, Json()},
        {"mark_thread_read", {{"p_thread_id", idText("sms_threads")}}, kSupervisors},
        {"request_booking_edit", {{"p_booking_id", idText("bookings")}, {"p_note", "Probe"}}, kSupervisors},
        {"resubmit_booking", {{"p_booking_id", idText("bookings")}}, kSupervisors},
        {"save_call_disposition",
         {{"p_call_log_id", idText("call_logs")}, {"p_disposition", "Probe"}, {"p_notes", nullptr}, {"p_callback_at", nullptr}, {"p_contact_status", nullptr}},
         kSupervisors},
        {"set_booking_status", {{"p_booking_id", idText("bookings")}, {"p_status", "calling"}, {"p_note", nullptr}}, kSupervisors},
        {"set_presence", {{"p_presence", "away"}}, kActive},
        {"sms_cost_total", Json::object(), kStaff, 0},
        {"sms_unread_total", Json::object(), kStaff, 0},
    };
    for (const ProcedureRules& rules : procedures) {
        for (unsigned role = SuperAdmin; role <= Anonymous; role <<= 1) {
            if (rules.may & role) {
                continue;
            }
            // The arguments are part of the trace because clear_contact_dnc is listed twice and
            // its name alone would not tell which contact failed.
            SCOPED_TRACE(std::string(rules.name) + " " + roleName(role) + " " + rules.arguments.dump());
            // Procedures are called by POST with their arguments as the body; those without any
            // still get an empty object.
            const Reply reply = send(role, "POST", QStringLiteral("/rest/v1/rpc/") + QLatin1String(rules.name), rules.arguments);
            // Someone else's row is answered as an unknown one (404); a reading procedure may answer nothing.
            const bool ok = reply.status == 401 || reply.status == 403 || reply.status == 404 ||
                            (reply.status == 200 && reply.json() == rules.nothing);
            // Other statuses fail, including 400 and an empty 204, since a 204 could mean that the
            // procedure ran.
            EXPECT_TRUE(ok) << reply.status << " " << reply.body.constData();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select 1 from public.dnc_list where id = '%1'").arg(id("dnc_list"))), 1);
    // The one lead is the fixture's own. A refused import that had still written something would
    // raise the count.
    EXPECT_EQ(count(QStringLiteral("select 1 from public.leads where batch_id = '%1'").arg(id("lead_batches"))), 1);
}

}  // namespace

// The order matters where rows refer to each other: runs go before their pay period, bookings and
// templates before the category, messages before their thread, leads before batch and contact,
// analysis and recording before the call. Rows that hang on a listed one, such as payroll items on
// their run, have no entry and go only if deleting the parent takes them along. A new fixture
// table needs an entry here unless its parent covers it.
const std::vector<std::pair<const char*, const char*>> HostileClientTest::kCleanup = {
    {"payroll_runs", "payroll_runs"}, {"pay_periods", "pay_periods"}, {"bookings", "bookings"}, {"email_templates", "email_templates"},
    {"booking_categories", "booking_categories"}, {"sms_logs", "sms_logs"}, {"sms_threads", "sms_threads"}, {"leads", "leads"},
    {"lead_batches", "lead_batches"}, {"contacts", "contacts"}, {"dnc_list", "dnc_list"},
    {"conversation_ai_analysis", "conversation_ai_analysis"}, {"recordings", "recordings"}, {"callbacks", "callbacks"},
    {"call_logs", "call_logs"}, {"voicemails", "voicemails"}, {"email_logs", "email_logs"}, {"audit_logs", "audit_logs"},
    {"attendance", "attendance"}, {"subscription_plans", "subscription_plans"}, {"payment_settings", "payment_settings"},
    {"feature_permissions", "feature_permissions"}, {"call_dispositions", "call_dispositions"}, {"ring_groups", "ring_groups"},
    {"phone_numbers", "phone_numbers"}, {"zelmo_years", "zelmo_years"},
};

// Builds all rows in one statement, so a failing insert leaves none behind. The parts of a WITH
// can't see each other's new rows in the tables, so each child takes its parent's id from the
// RETURNING of an earlier part. PostgreSQL runs every inserting part to the end whether or not the
// final select uses it. That select gathers the ids in one JSON object, cast to text so that SetUp
// can parse it; its names are the keys for id().
QString HostileClientTest::fixtureSql() {
    // The sheet's year is one above the highest present and at least 2901: an empty table or a
    // highest year of 2031 gives 2901, and 2950 gives 2951. That avoids a clash with real years,
    // with rows left by earlier runs and with the probes for 1901 and 1902.
    return QStringLiteral(R"SQL(
with
 cat as (insert into public.booking_categories (name) values ('Hostile :tag') returning id),
 num as (insert into public.phone_numbers (phone_number) values ('+1646:tag90') returning id),
 hours as (insert into public.business_hours (phone_number_id, day_of_week) select id, 1 from num returning id),
 holiday as (insert into public.holidays (holiday_date, phone_number_id) select date '2031-07-04', id from num returning id),
 grp as (insert into public.ring_groups (name) values ('Hostile :tag') returning id),
 member as (insert into public.ring_group_members (ring_group_id, user_id) select id, ':agent2' from grp returning id),
 booking as (insert into public.bookings (reference, agent_id, category_id, name) select 'H:tag', ':agent2', id, 'Hostile :tag' from cat returning id),
 history as (insert into public.booking_status_history (booking_id, to_status) select id, 'pending' from booking returning id),
 call as (insert into public.call_logs (user_id, direction, status, started_at, from_number, to_number)
          values (':agent2', 'outbound', 'completed', now(), '+12125550112', '+1646:tag96') returning id),
 callback as (insert into public.callbacks (user_id, scheduled_for) values (':agent2', now() + interval '1 day') returning id),
 recording as (insert into public.recordings (call_log_id, storage_path, format) select id, 'hostile/:tag.wav', 'wav' from call returning id),
 analysis as (insert into public.conversation_ai_analysis (call_id) select id from call returning id),
 item as (insert into public.conversation_action_items (analysis_id, description) select id, 'Call back' from analysis returning id),
 topic as (insert into public.conversation_topics (analysis_id, topic) select id, 'Prices' from analysis returning id),
 contact as (insert into public.contacts (full_name, phone_primary, tags) values ('Hostile :tag', '+1646:tag91', '{hostile}') returning id),
 private as (insert into public.contacts (full_name, phone_primary, member_id) values ('Private :tag', '+1646:tag92', ':member2') returning id),
 note as (insert into public.contact_notes (contact_id, body) select id, 'Seen' from contact returning id),
 dnc as (insert into public.dnc_list (phone_number) values ('+1646:tag93') returning id),
 batch as (insert into public.lead_batches (name) values ('Hostile :tag') returning id),
 lead as (insert into public.leads (batch_id, contact_id, assigned_agent_id) select b.id, c.id, ':agent2' from batch b, contact c returning id),
 private_lead as (insert into public.leads (contact_id, member_id) select id, ':member2' from private returning id),
 thread as (insert into public.sms_threads (our_number, contact_number, assigned_user_id) values ('+1646:tag94', '+1646:tag95', ':agent2') returning id),
 sms as (insert into public.sms_logs (direction, user_id, thread_id, body, cost) select 'outbound', ':agent2', id, 'Hello', 0.5 from thread returning id),
 sms_template as (insert into public.sms_templates (name) values ('Hostile :tag') returning id),
 template as (insert into public.email_templates (category_id) select id from cat returning id),
 attachment as (insert into public.email_attachments (template_id, file_name, file_path) select id, 'a.pdf', id || '/a.pdf' from template returning id),
 mail as (insert into public.email_logs (status) values ('sent') returning id),
 voicemail as (insert into public.voicemails (assigned_to, from_number) values (':agent2', '+1646:tag97') returning id),
 voicemail_event as (insert into public.voicemail_events (voicemail_id, event_type) select id, 'played' from voicemail returning id),
 audit as (insert into public.audit_logs (action, entity_type) values ('hostile_probe', 'test') returning id),
 shift as (insert into public.attendance (user_id, date, time_in, time_out, status)
           values (':agent2', date '2025-01-02', timestamptz '2025-01-02 09:00Z', timestamptz '2025-01-02 17:00Z', 'completed') returning id),
 plan as (insert into public.subscription_plans (name) values ('Hostile :tag') returning id),
 subscription as (insert into public.member_subscriptions (member_id, plan_id) select ':member2', id from plan returning id),
 bill as (insert into public.member_bills (bill_number, member_id, amount) values ('H:tag', ':member2', 10) returning id),
 submission as (insert into public.bill_payment_submissions (bill_id, member_id, amount, reference_number, proof_path)
                select id, ':member2', 10, 'R:tag', ':member2/' || id || '/1.png' from bill returning id),
 payment as (insert into public.payment_settings (payment_method) values ('hostile:tag') returning id),
 period as (insert into public.pay_periods (period_start, period_end, payout_date) values ('2031-01-01', '2031-01-15', '2031-01-20') returning id),
 run as (insert into public.payroll_runs (pay_period_id) select id from period returning id),
 pay as (insert into public.payroll_items (run_id, user_id, basic_pay) select id, ':agent2', 1000 from run returning id),
 security as (insert into public.payroll_security (user_id) values (':member2') returning user_id as id),
 push as (insert into public.device_push_tokens (user_id, token) values (':member2', 'hostile:tag') returning id),
 permission as (insert into public.feature_permissions (role, route_path) values ('agent', '/hostile-:tag') returning id),
 disposition as (insert into public.call_dispositions (label) values ('Hostile :tag') returning id),
 year as (insert into public.zelmo_years (year) select greatest(coalesce(max(year), 2900), 2900) + 1 from public.zelmo_years returning id),
 month as (insert into public.zelmo_months (year_id, name, month_number) select id, 'MARCH', 3 from year returning id),
 day as (insert into public.zelmo_days (month_id, day_date) select id, date '2031-03-05' from month returning id),
 sheet_row as (insert into public.zelmo_clients (day_id, first_name) select id, 'Hostile' from day returning id),
 sheet_history as (insert into public.zelmo_row_history (row_id, changes) select id, '{}' from sheet_row returning id)
select json_build_object(
 'booking_categories', (select id from cat), 'phone_numbers', (select id from num), 'business_hours', (select id from hours),
 'holidays', (select id from holiday), 'ring_groups', (select id from grp), 'ring_group_members', (select id from member),
 'bookings', (select id from booking), 'booking_status_history', (select id from history), 'call_logs', (select id from call),
 'callbacks', (select id from callback), 'recordings', (select id from recording), 'conversation_ai_analysis', (select id from analysis),
 'conversation_action_items', (select id from item), 'conversation_topics', (select id from topic), 'contacts', (select id from contact),
 'private_contact', (select id from private), 'contact_notes', (select id from note), 'dnc_list', (select id from dnc),
 'lead_batches', (select id from batch), 'leads', (select id from lead), 'private_lead', (select id from private_lead),
 'sms_threads', (select id from thread), 'sms_logs', (select id from sms), 'sms_templates', (select id from sms_template),
 'email_templates', (select id from template), 'email_attachments', (select id from attachment), 'email_logs', (select id from mail),
 'voicemails', (select id from voicemail), 'voicemail_events', (select id from voicemail_event), 'audit_logs', (select id from audit),
 'attendance', (select id from shift), 'subscription_plans', (select id from plan), 'member_subscriptions', (select id from subscription),
 'member_bills', (select id from bill), 'bill_payment_submissions', (select id from submission), 'payment_settings', (select id from payment),
 'pay_periods', (select id from period), 'payroll_runs', (select id from run), 'payroll_items', (select id from pay),
 'payroll_security', (select id from security), 'device_push_tokens', (select id from push), 'feature_permissions', (select id from permission),
 'call_dispositions', (select id from disposition), 'zelmo_years', (select id from year), 'zelmo_months', (select id from month),
 'zelmo_days', (select id from day), 'zelmo_clients', (select id from sheet_row), 'zelmo_row_history', (select id from sheet_history))::text
)SQL");
}

}  // namespace zelmo::backend_tests
