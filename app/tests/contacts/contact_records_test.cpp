/*
 * Checks how JSON rows become contacts and timeline entries, and how contact statuses and filters
 * behave as plain values, with no backend involved. Most tests walk a table of inputs and expected
 * results, and print the row or name of a case that fails. Contact rows are mostly built by a
 * helper that supplies the required id, so a case lists only the columns it is about. Failed reads
 * are compared by the text a user would see, not by exception type.
 */
#include "core/errors/app_failure.h"
#include "features/contacts/domain/contact.h"
#include "features/contacts/domain/contact_filter.h"
#include "features/contacts/domain/contact_status.h"
#include "features/contacts/domain/timeline_entry.h"

#include <gtest/gtest.h>

#include <QSet>

namespace zelmo {
namespace {

const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// Parses `extra`, which must be a JSON object, and then sets the id, so an id given in `extra` is
// overwritten. The fixed id also lets two contacts built here compare equal as whole values.
Contact contact(const char* extra = "{}") {
    Json row = Json::parse(extra);
    row["id"] = "c1";
    return Contact::fromMap(row);
}

// The user text the read of `make` fails with; empty when it succeeds.
template <class Make>
QString failureOf(Make make) {
    // Catches every exception type, so JSON type errors and the app's own failures go through the
    // same conversion. A read that wrongly succeeds returns an empty text, which differs from
    // kGeneric and so fails the caller's check.
    try {
        make();
    } catch (...) {
        return AppFailure::from(std::current_exception()).message();
    }
    return {};
}

TEST(ContactStatus, WireLabelColourOrderAndUnknownTexts) {
    // Rows stand in the order of ContactStatus::all(), because the loop pairs them by index.
    // Colours are 0xAARRGGBB, so 0xFF1D4ED8 is opaque with red 1D, green 4E and blue D8.
    const struct {
        ContactStatus status;
        const char* wire;
        const char* label;
        QRgb colour;
    } cases[] = {
        {ContactStatus::newContact, "new", "New", 0xFF1D4ED8},
        {ContactStatus::active, "active", "Active", 0xFF15803D},
        {ContactStatus::dnc, "dnc", "Do Not Call", 0xFFB91C1C},
        {ContactStatus::archived, "archived", "Archived", 0xFF94A3B8},
    };
    // Stops the test before the loop could index past the shorter list. A newly added status fails
    // here until it gets a row above.
    ASSERT_EQ(std::size(cases), ContactStatus::all().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(ContactStatus(ContactStatus::all()[i]), c.status) << "offered in this order";
        EXPECT_EQ(c.status.wire(), QLatin1String(c.wire));
        EXPECT_EQ(c.status.label(), QLatin1String(c.label));
        EXPECT_EQ(c.status.color().rgba(), c.colour);
        EXPECT_EQ(ContactStatus::fromWire(QString::fromLatin1(c.wire)), c.status);
    }
    // Wire texts match exactly, with no trimming or case folding. "DNC" therefore reads as a new
    // contact and not as Do Not Call.
    for (const std::optional<QString>& wire : {std::optional<QString>(), std::optional<QString>("DNC"),
                                               std::optional<QString>(""), std::optional<QString>(" active")}) {
        EXPECT_EQ(ContactStatus::fromWire(wire), ContactStatus::newContact) << wire.value_or("<none>").toStdString();
    }
}

TEST(Contact, ReadsEveryColumnOfAFullRow) {
    const Contact c = contact(R"({"full_name":"Ada Lovelace","company":"Engines Ltd","phone_primary":"(212) 555-0100",
        "phone_mobile":"212 555 0101","phone_alt":"+44 20 7946 0000","phone_primary_e164":"+12125550100",
        "phone_mobile_e164":"+12125550101","phone_alt_e164":"+442079460000","email":"ada@example.com",
        "street":"1 Analytical Way","city":"New York","state":"NY","zip":"10001","country":"US",
        "timezone":"America/New_York","tags":["vip","Callback"],"status":"dnc","source":"Lead import",
        "assigned_user_id":"u1","is_dnc":true,"sms_opted_out":true,"custom_fields":{"x":1},
        "last_contacted_at":"2026-03-05T12:00:00Z","created_at":"2026-01-01T00:00:00Z",
        "assigned":{"full_name":"Alex Agent"}})");
    EXPECT_EQ(c.id, "c1");
    EXPECT_EQ(c.fullName, "Ada Lovelace");
    EXPECT_EQ(c.company, "Engines Ltd");
    EXPECT_EQ(c.phonePrimary, "(212) 555-0100");
    EXPECT_EQ(c.phoneMobile, "212 555 0101");
    EXPECT_EQ(c.phoneAlt, "+44 20 7946 0000");
    // The order is fixed as primary, mobile, alternate.
    EXPECT_EQ(c.e164Numbers(), QStringList({"+12125550100", "+12125550101", "+442079460000"}));
    EXPECT_EQ(c.email, "ada@example.com");
    EXPECT_EQ(c.city, "New York");
    EXPECT_EQ(c.state, "NY");
    EXPECT_EQ(c.zip, "10001");
    EXPECT_EQ(c.country, "US");
    EXPECT_EQ(c.timezone, "America/New_York");
    EXPECT_EQ(c.tags, QStringList({"vip", "Callback"}));
    EXPECT_EQ(c.status, ContactStatus::dnc);
    EXPECT_EQ(c.source, "Lead import");
    EXPECT_EQ(c.assignedUserId, "u1");
    // The name comes from the nested "assigned" object, while the id above has its own column.
    EXPECT_EQ(c.assignedName, "Alex Agent");
    EXPECT_TRUE(c.isDnc);
    EXPECT_TRUE(c.smsOptedOut);
    ASSERT_TRUE(c.lastContactedAt);
    // QDateTime equality compares instants, so this holds in whatever zone the test runs. The next
    // check is needed to pin that the value is kept in local time.
    EXPECT_EQ(*c.lastContactedAt, QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(c.lastContactedAt->timeSpec(), Qt::LocalTime);
}

TEST(Contact, AbsentAndNullColumnsTakeTheirDefaults) {
    const Contact bare = contact();
    EXPECT_EQ(bare.fullName, "");
    EXPECT_TRUE(bare.tags.isEmpty());
    EXPECT_EQ(bare.status, ContactStatus::newContact);
    EXPECT_FALSE(bare.isDnc);
    EXPECT_FALSE(bare.smsOptedOut);
    // The whole expression is true as soon as one of these optionals holds a value, so a single
    // check covers them all.
    EXPECT_FALSE(bare.company || bare.phonePrimary || bare.phonePrimaryE164 || bare.email || bare.timezone ||
                 bare.assignedUserId || bare.assignedName || bare.lastContactedAt);
    EXPECT_TRUE(bare.e164Numbers().isEmpty());
    EXPECT_EQ(contact(R"({"full_name":null,"tags":null,"status":null,"is_dnc":null,"sms_opted_out":null,
        "assigned":null,"company":null,"last_contacted_at":null})"),
              bare);
    EXPECT_EQ(contact(R"({"status":"unknown","last_contacted_at":"not a time"})"), bare)
        << "an unknown status reads as new, an unreadable time as none";
    // An assigned object without a name is accepted, unlike one whose name has the wrong type,
    // which fails the read.
    EXPECT_EQ(contact(R"({"assigned":{}})").assignedName, std::nullopt);
}

TEST(Contact, MistypedRowsFailWithTheGenericText) {
    // Values are not coerced: the text "true" and the number 0 are both refused as booleans. Null
    // is accepted for a whole column such as tags, but not as an element inside the tags array.
    const char* columns[] = {
        R"({"full_name":3})",     R"({"phone_alt_e164":1})",  R"({"email":["a"]})",     R"({"tags":"vip"})",
        R"({"tags":[1]})",        R"({"tags":[null]})",       R"({"status":1})",        R"({"is_dnc":"true"})",
        R"({"sms_opted_out":0})", R"({"assigned":"Alex"})",   R"({"assigned":{"full_name":7}})",
        R"({"assigned":[{"full_name":"Alex"}]})",
    };
    for (const char* extra : columns) {
        // The text is parsed inside the lambda too, so keep these rows valid JSON; otherwise a
        // parse error could be taken for the expected type failure.
        EXPECT_EQ(failureOf([&] { contact(extra); }), kGeneric) << extra;
    }
    // Calls fromMap directly because contact() would fill in the id, the one column these rows
    // show to be required.
    for (const char* row : {R"({})", R"({"id":null})", R"({"id":5})", R"([])"}) {
        EXPECT_EQ(failureOf([&] { Contact::fromMap(Json::parse(row)); }), kGeneric) << row;
    }
}

TEST(Contact, DisplayNameAddressLineAndPhones) {
    // The display name is the trimmed full name, then the primary phone as written, then
    // "Unnamed"; the third row shows that an alternate number is not used for it. The address
    // joins city, state and zip with ", ", leaving out blank parts but not trimming the rest, so "
    // Rome " and "RM" give " Rome , RM". Blank phones are dropped in the same way, and the others
    // keep their spaces.
    const struct {
        const char* row;
        const char* displayName;
        const char* addressLine;
        std::vector<Contact::Phone> phones;
    } cases[] = {
        {R"({"full_name":"  Ada  ","city":"Paris","zip":"75001"})", "Ada", "Paris, 75001", {}},
        {R"({"full_name":"   ","phone_primary":" 212-555 ","state":" ","zip":"1"})", " 212-555 ", "1",
         {{"Primary", " 212-555 "}}},
        {R"({"phone_mobile":"   ","phone_alt":"+1 415","city":" Rome ","state":"RM","zip":""})", "Unnamed", " Rome , RM",
         {{"Alternate", "+1 415"}}},
        {R"({"full_name":"","phone_primary":"1","phone_mobile":"2","phone_alt":"3"})", "1", "",
         {{"Primary", "1"}, {"Mobile", "2"}, {"Alternate", "3"}}},
    };
    for (const auto& c : cases) {
        const Contact read = contact(c.row);
        EXPECT_EQ(read.displayName(), QString::fromUtf8(c.displayName)) << c.row;
        EXPECT_EQ(read.addressLine(), QString::fromUtf8(c.addressLine)) << c.row;
        EXPECT_EQ(read.phones(), c.phones) << c.row;
    }
}

TEST(ContactFilter, CopyWithKeepsReplacesAndClears) {
    const ContactFilter start{.search = "ada", .status = ContactStatus::active, .tag = "vip"};
    // In Changes, a field left out means keep, so an empty search is a real replacement, and
    // removing a status or tag takes its own flag. With both a status and clearStatus given, the
    // result has no status. Designated initialisers have to follow the order in which the members
    // are declared.
    const struct {
        const char* name;
        ContactFilter::Changes changes;
        ContactFilter expected;
    } cases[] = {
        {"nothing given keeps all", {}, start},
        {"search replaced", {.search = ""}, {.search = "", .status = ContactStatus::active, .tag = "vip"}},
        {"status and tag replaced", {.status = ContactStatus::dnc, .tag = "lead"},
         {.search = "ada", .status = ContactStatus::dnc, .tag = "lead"}},
        {"clear wins over a given status", {.status = ContactStatus::dnc, .clearStatus = true},
         {.search = "ada", .status = std::nullopt, .tag = "vip"}},
        {"clear tag", {.clearTag = true}, {.search = "ada", .status = ContactStatus::active, .tag = std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(start.copyWith(c.changes), c.expected) << c.name;
    }
    EXPECT_EQ(ContactFilter{}, (ContactFilter{.search = "", .status = std::nullopt, .tag = std::nullopt}));
    EXPECT_NE(start, start.copyWith({.status = ContactStatus::archived}));
    EXPECT_NE(start, start.copyWith({.tag = "VIP"})) << "tags compare exactly";
}

TEST(TimelineEntry, CallBodiesTitlesIconsAndColours) {
    // The body joins its non-empty parts with " - ". Durations lose their fraction, so 42.9 gives
    // "42s", and 0 or -3 adds nothing. The 1e30 case prints the double's exact value, which no
    // 64-bit integer could hold. An unknown status is shown as it came, and a direction other than
    // the exact "inbound" counts as outbound.
    const struct {
        const char* row;
        const char* title;
        const char* body;
        const char* icon;
        Tone tone;
    } cases[] = {
        {R"({"direction":"outbound","status":"no_answer","disposition":"Left message"})", "Outbound call",
         "No answer - Left message", "call_made", Tone::Warning},
        {R"({"direction":"inbound","status":"completed","duration_seconds":42})", "Inbound call", "Connected - 42s",
         "call_received", Tone::Success},
        {R"({"status":"completed","duration_seconds":42.9,"disposition":"","notes":"Wants a quote"})", "Outbound call",
         "Connected - 42s - Wants a quote", "call_made", Tone::Success},
        {R"({"status":"busy","duration_seconds":0})", "Outbound call", "Busy", "call_made", Tone::Warning},
        {R"({"status":"canceled","duration_seconds":-3})", "Outbound call", "Cancelled", "call_made", Tone::Warning},
        {R"({"status":"transferring","notes":"x"})", "Outbound call", "transferring - x", "call_made", Tone::Warning},
        {R"({"duration_seconds":1e30,"notes":"n"})", "Outbound call", "1000000000000000019884624838656s - n", "call_made",
         Tone::Warning},
        {R"({"direction":"INBOUND"})", "Outbound call", "", "call_made", Tone::Warning},
    };
    for (const auto& c : cases) {
        Json row = Json::parse(c.row);
        row["started_at"] = "2026-03-05T12:00:00+02:00";
        // The double braces matter: a list of key and value pairs becomes an object, while single
        // braces would make an array of two strings.
        row["agent"] = {{"full_name", "Alex Agent"}};
        const TimelineEntry entry = TimelineEntry::fromCall(row);
        EXPECT_EQ(entry.title, QLatin1String(c.title)) << c.row;
        EXPECT_EQ(entry.body, QString::fromUtf8(c.body)) << c.row;
        EXPECT_EQ(entry.icon, QLatin1String(c.icon)) << c.row;
        EXPECT_EQ(entry.tone, c.tone) << c.row;
        EXPECT_EQ(entry.agentName, "Alex Agent");
        // 12:00 at +02:00 is 10:00 UTC, so this fails if the offset is dropped.
        EXPECT_EQ(entry.time, QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
    }
    // Each pair is a wire status and the body expected from it alone. The last pair shows that
    // matching is case-sensitive: "Completed" passes through instead of becoming "Connected".
    const QStringList outcomes[] = {{"completed", "Connected"}, {"no_answer", "No answer"}, {"busy", "Busy"},
                                    {"voicemail", "Voicemail"}, {"failed", "Failed"},       {"canceled", "Cancelled"},
                                    {"rejected", "Rejected"},   {"Completed", "Completed"}};
    for (const QStringList& outcome : outcomes) {
        const Json row{{"started_at", "2026-03-05T12:00:00Z"}, {"status", outcome[0].toStdString()}};
        EXPECT_EQ(TimelineEntry::fromCall(row).body, outcome[1]);
    }
}

TEST(TimelineEntry, MessagesAndNotes) {
    const TimelineEntry received = TimelineEntry::fromMessage(
        Json{{"direction", "inbound"}, {"body", "Call me"}, {"created_at", "2026-03-05T09:00:00Z"}, {"agent", nullptr}});
    EXPECT_EQ(received.title, "Message received");
    EXPECT_EQ(received.body, "Call me");
    EXPECT_EQ(received.agentName, std::nullopt);
    EXPECT_EQ(received.tone, Tone::Special);
    const TimelineEntry sent = TimelineEntry::fromMessage(
        Json{{"direction", "outbound"}, {"created_at", "2026-03-05T09:00:00Z"}, {"agent", {{"full_name", "Bea"}}}});
    EXPECT_EQ(sent.title, "Message sent");
    // A message without a body has none, which is distinct from an empty text.
    EXPECT_EQ(sent.body, std::nullopt);
    EXPECT_EQ(sent.agentName, "Bea");
    // Notes name their writer under "author", where calls and messages use "agent".
    const TimelineEntry note = TimelineEntry::fromNote(
        Json{{"body", "Prefers mornings"}, {"created_at", "2026-03-05T09:00:00Z"}, {"author", {{"full_name", "Alex"}}}});
    EXPECT_EQ(note.title, "Note");
    EXPECT_EQ(note.body, "Prefers mornings");
    EXPECT_EQ(note.agentName, "Alex");
    EXPECT_EQ(note.tone, Tone::Info);
    // A set drops duplicates, so two kinds sharing an icon would bring the size down to 3. The
    // calls also show that a date without a time of day is accepted.
    EXPECT_EQ((QSet<QString>{received.icon, note.icon, TimelineEntry::fromCall(Json{{"started_at", "2026-03-05"}}).icon,
                             TimelineEntry::fromCall(Json{{"started_at", "2026-03-05"}, {"direction", "inbound"}}).icon})
                  .size(),
              4)
        << "each kind has its own icon";
}

TEST(TimelineEntry, AMissingOrUnreadableTimeFailsTheItem) {
    // Stricter than a contact's last contacted time, where null or unreadable text just reads as
    // none: an entry cannot exist without its time.
    const Json rows[] = {Json::object(), Json{{"started_at", nullptr}}, Json{{"started_at", "soon"}},
                         Json{{"started_at", 5}}};
    for (const Json& row : rows) {
        EXPECT_EQ(failureOf([&] { TimelineEntry::fromCall(row); }), kGeneric) << row.dump();
    }
    EXPECT_EQ(failureOf([] { TimelineEntry::fromNote(Json{{"body", "x"}}); }), kGeneric);
    // The date here is readable, so the failure comes from the numeric body.
    EXPECT_EQ(failureOf([] { TimelineEntry::fromMessage(Json{{"created_at", "2026-03-05"}, {"body", 3}}); }), kGeneric);
}

}  // namespace
}  // namespace zelmo
