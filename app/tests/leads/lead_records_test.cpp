/*
 * Checks how raw backend rows and import results turn into the values the leads screens work with:
 * call outcomes, leads, batches, the contact search condition and the CSV of import errors. JSON
 * text goes in through the fromMap functions and the resulting fields are compared, with no
 * network involved. Where a test runs a table of cases, the input is streamed into the message or
 * trace so that a failure names its case. The full lead row at the top is shared: one test reads
 * it field by field, and another parses a fresh copy per case and damages a single value, so it
 * has to stay a row that Lead::fromMap accepts.
 */
#include "core/errors/row_type_error.h"
#include "features/leads/data/lead_error_report.h"
#include "features/leads/data/lead_search.h"
#include "features/leads/domain/lead.h"
#include "features/leads/domain/lead_batch.h"
#include "features/leads/domain/lead_call_status.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTimeZone>

namespace zelmo {
namespace {

// Several values are picked to expose a conversion: 3.9 attempts to be cut to 3, a timestamp finer
// than milliseconds, a callback with a date but no time, a padded name, and extra_data keys that
// are not in alphabetical order, so that a map which sorts its keys would show up.
const char* const kFullLead = R"({
  "id": "l1", "batch_id": "b1", "contact_id": "c1", "assigned_agent_id": "a1", "category_id": "cat1",
  "call_status": "no_answer", "attempt_count": 3.9, "last_attempt_at": "2026-03-05T14:05:09.123456+00:00",
  "callback_at": "2026-03-06", "notes": "Call after 5", "extra_data": {"Zip": "10001", "Age": "41", "City": "NYC"},
  "created_at": "2026-03-01T10:00:00Z", "lead_batches": {"name": "tam july"}, "booking_categories": {"name": "Dental"},
  "agent": {"full_name": "Avery Agent"},
  "contact": {"full_name": "  Pat Lee  ", "phone_primary": "(212) 555-0100", "phone_primary_e164": "+12125550100",
              "email": "pat@example.com", "company": "Acme", "is_dnc": true, "sms_opted_out": true}
})";

// The table must follow the order of LeadCallStatus::all(), since entry i is compared with case i.
// A new status needs its row here at the same position.
TEST(LeadCallStatus, WireLabelColourIconAndOrder) {
    const struct {
        LeadCallStatus status;
        const char* wire;
        const char* label;
        QRgb colour;
        char32_t glyph;
    } cases[] = {
        {LeadCallStatus::newLead, "new", "New", 0xFF94A3B8, 0xF055},
        {LeadCallStatus::called, "called", "Called", 0xFF1D4ED8, 0xF290},
        {LeadCallStatus::noAnswer, "no_answer", "No Answer", 0xFFB45309, 0xF28F},
        {LeadCallStatus::voicemail, "voicemail", "Voicemail", 0xFF6D28D9, 0xF4A4},
        {LeadCallStatus::callback, "callback", "Callback", 0xFF0F6CBD, 0xF05F5},
        {LeadCallStatus::booked, "booked", "Booked", 0xFF15803D, 0xE15A},
        {LeadCallStatus::dnc, "dnc", "Do Not Call", 0xFFB91C1C, 0xEED1},
    };
    // This stops the test rather than just reporting, because the loop below indexes all() with
    // positions taken from this table, and a shorter list would be read past its end.
    ASSERT_EQ(std::size(cases), LeadCallStatus::all().size());
    QSet<QString> icons;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(LeadCallStatus(LeadCallStatus::all()[i]), c.status) << "the order filters and menus offer";
        EXPECT_EQ(c.status.wire(), QLatin1String(c.wire));
        EXPECT_EQ(c.status.label(), QLatin1String(c.label));
        EXPECT_EQ(c.status.color().rgba(), c.colour);
        EXPECT_EQ(c.status.iconCodePoint(), c.glyph);
        // Reads the wire text back, so each status survives the round trip: noAnswer writes
        // "no_answer", and "no_answer" gives noAnswer again.
        EXPECT_EQ(LeadCallStatus::fromWire(QString::fromLatin1(c.wire)), c.status);
        icons.insert(c.status.icon());
    }
    // The set drops repeats, so two statuses sharing an icon would leave six entries. The 7 is
    // written out and has to grow with the table.
    EXPECT_EQ(icons.size(), 7) << "every outcome has an icon of its own";
    // Matching is exact: a missing value, another letter case, a space for the underscore and an
    // empty string all fall back to newLead instead of failing. A value that is not a string is
    // treated differently, and fails the whole row in the wrong-kind test below.
    for (const std::optional<QString>& wire : {std::optional<QString>(), std::optional<QString>("Booked"),
                                               std::optional<QString>("no answer"), std::optional<QString>("")}) {
        EXPECT_EQ(LeadCallStatus::fromWire(wire), LeadCallStatus::newLead) << wire.value_or("<none>").toStdString();
    }
}

TEST(Lead, ReadsEveryFieldOfAFullRow) {
    const Lead lead = Lead::fromMap(Json::parse(kFullLead));
    EXPECT_EQ(lead.id, "l1");
    EXPECT_EQ(lead.contactId, "c1");
    EXPECT_EQ(lead.batchName, "tam july");
    EXPECT_EQ(lead.agentName, "Avery Agent");
    EXPECT_EQ(lead.categoryId, "cat1");
    EXPECT_EQ(lead.callStatus, LeadCallStatus::noAnswer);
    EXPECT_EQ(lead.attemptCount, 3) << "truncated";
    // The .123456 seconds end up as 123 milliseconds, the finest step QTime holds. QDateTime
    // compares instants, so this expectation holds in whatever time zone the machine runs.
    EXPECT_EQ(lead.lastAttemptAt, QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9, 123), QTimeZone::utc()).toLocalTime());
    // Built without a zone, so this means midnight on the machine's own clock. Reading the bare
    // date as UTC would move the callback by the local offset, possibly onto the previous day.
    EXPECT_EQ(lead.callbackAt, QDateTime(QDate(2026, 3, 6), QTime(0, 0))) << "a date alone is local midnight";
    EXPECT_EQ(lead.notes, "Call after 5");
    // Compared as text because key order is the point: sorted keys would give Age, City, Zip.
    EXPECT_EQ(lead.extraData.dump(), R"({"Zip":"10001","Age":"41","City":"NYC"})") << "the sheet's column order";
    // The stored name keeps its padding; trimming happens in displayName().
    EXPECT_EQ(lead.contactName, "  Pat Lee  ");
    EXPECT_EQ(lead.displayName(), "Pat Lee");
    // The E.164 number wins over the typed "(212) 555-0100" when the contact has both.
    EXPECT_EQ(lead.contactPhone, "+12125550100");
    EXPECT_EQ(lead.contactEmail, "pat@example.com");
    EXPECT_EQ(lead.contactCompany, "Acme");
    EXPECT_TRUE(lead.contactIsDnc);
    EXPECT_TRUE(lead.contactSmsOptedOut);
}

// Covers what may be absent or null. A callback_at that is a string but not a time counts as no
// time and does not fail the row.
TEST(Lead, DefaultsAndDisplayName) {
    const Lead bare = Lead::fromMap(Json::parse(R"({"id": "l1", "contact_id": "c1", "contact": null,
        "extra_data": null, "attempt_count": null, "callback_at": "not a time"})"));
    // Each of these is an optional, so the test is for presence and not for content: a field
    // holding an empty string would fail it.
    EXPECT_FALSE(bare.batchName || bare.agentName || bare.categoryId || bare.lastAttemptAt || bare.callbackAt ||
                 bare.notes || bare.contactName || bare.contactPhone || bare.contactEmail || bare.contactCompany);
    EXPECT_EQ(bare.callStatus, LeadCallStatus::newLead);
    EXPECT_EQ(bare.attemptCount, 0);
    EXPECT_EQ(bare.extraData, Json::object());
    EXPECT_FALSE(bare.contactIsDnc || bare.contactSmsOptedOut);

    // The display name falls from a non-blank name to the phone and then to "Unnamed lead". In the
    // first case the name is blank, so " 212 555 " is shown with its spaces intact, but its six
    // digits do not make it dialable. A ten-digit US number is dialable even without an E.164
    // form.
    const struct {
        const char* contact;
        const char* displayName;
        std::optional<QString> phone;
        bool dialable;
    } cases[] = {
        {R"({"full_name": "   ", "phone_primary": " 212 555 ", "phone_primary_e164": null})", " 212 555 ", " 212 555 ",
         false},
        {R"({"full_name": null, "phone_primary": "555-01", "phone_primary_e164": "+12125550100"})", "+12125550100",
         "+12125550100", true},
        {R"({"full_name": "Kim", "phone_primary": "(212) 555-0100", "phone_primary_e164": null})", "Kim",
         "(212) 555-0100", true},
        {R"({"full_name": ""})", "Unnamed lead", std::nullopt, false},
        {R"({})", "Unnamed lead", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // An id and a contact_id are enough for a row to parse; the other columns may be missing
        // altogether.
        Json row = Json::parse(R"({"id": "l1", "contact_id": "c1"})");
        row["contact"] = Json::parse(c.contact);
        const Lead lead = Lead::fromMap(row);
        EXPECT_EQ(lead.displayName(), QString::fromUtf8(c.displayName)) << c.contact;
        EXPECT_EQ(lead.contactPhone, c.phone) << c.contact;
        // Decided once here, for the table's call button.
        EXPECT_EQ(lead.contactDialable, c.dialable) << c.contact;
    }
}

// The current time is passed in, so the boundary can be tested exactly: a callback set for 14:00
// is not due at 14:00, while one set for 13:59 is.
TEST(Lead, CallbackIsDueOnlyWhileAwaitedAndOnceItsTimeHasPassed) {
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 0));
    Lead lead;
    lead.callStatus = LeadCallStatus::callback;
    EXPECT_FALSE(lead.isCallbackDue(now)) << "no callback time";
    lead.callbackAt = now;
    EXPECT_FALSE(lead.isCallbackDue(now)) << "not yet past";
    lead.callbackAt = now.addSecs(-60);
    EXPECT_TRUE(lead.isCallbackDue(now));
    // Any later outcome settles the callback, though its time stays stored.
    for (const auto status : LeadCallStatus::all()) {
        // The callback time stays 60 seconds in the past for each status, so the answer here
        // depends on the status alone.
        lead.callStatus = status;
        EXPECT_EQ(lead.isCallbackDue(now), status == LeadCallStatus::callback) << lead.callStatus.wire().toStdString();
    }
}

// Values are JSON text, so "\"3\"" is the string "3" and not a number. Nothing is coerced: a
// numeric string is no attempt count, and the bare number 20260305 is no date. Null fails for id
// and contact_id, which have no default.
TEST(Lead, AValueOfTheWrongKindFailsTheRow) {
    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"id", "null"},          {"id", "7"},
        {"contact_id", "null"},  {"batch_id", "1"},
        {"assigned_agent_id", "true"}, {"category_id", "{}"},
        {"call_status", "2"},    {"attempt_count", "\"3\""},
        {"notes", "[]"},         {"extra_data", "\"{}\""},
        {"created_at", "20260305"}, {"lead_batches", "\"b\""},
        {"booking_categories", "[]"}, {"agent", "1"},
        {"contact", "\"c\""},
    };
    for (const auto& c : cases) {
        Json row = Json::parse(kFullLead);
        // The row is parsed anew for each case, so the replaced column is the sole reason it can
        // fail.
        row[c.column] = Json::parse(c.value);
        EXPECT_THROW(Lead::fromMap(row), RowTypeError) << c.column << " = " << c.value;
    }
    // The same rule one level down, inside the embedded rows. Flags must be real booleans: the
    // string "true" and the number 0 are both refused.
    const struct {
        const char* embed;
        const char* column;
        const char* value;
    } embedded[] = {
        {"lead_batches", "name", "1"},          {"booking_categories", "name", "false"},
        {"agent", "full_name", "{}"},           {"contact", "full_name", "1"},
        {"contact", "phone_primary", "1"},      {"contact", "phone_primary_e164", "[]"},
        {"contact", "email", "true"},           {"contact", "company", "2"},
        {"contact", "is_dnc", "\"true\""},      {"contact", "sms_opted_out", "0"},
    };
    for (const auto& c : embedded) {
        Json row = Json::parse(kFullLead);
        row[c.embed][c.column] = Json::parse(c.value);
        EXPECT_THROW(Lead::fromMap(row), RowTypeError) << c.embed << "." << c.column << " = " << c.value;
    }
}

// A batch compares equal on id and name alone, yet columns that leave no trace in the result, such
// as total_rows and file_name, still have their kinds checked.
TEST(LeadBatch, KeepsIdAndNameAndChecksTheRest) {
    const char* const full = R"({"id": "b1", "name": "tam july", "category_id": null, "file_name": "tam.xlsx",
        "total_rows": 40, "imported_rows": 37, "skipped_rows": 2, "error_rows": 1, "created_at": "2026-03-01T10:00:00Z",
        "booking_categories": {"name": "Dental"}, "uploaded_by": {"full_name": "Ada Admin"}})";
    EXPECT_EQ(LeadBatch::fromMap(Json::parse(full)), (LeadBatch{"b1", "tam july"}));
    // A null name becomes an empty string, whereas a null id is an error, as the table below
    // shows.
    EXPECT_EQ(LeadBatch::fromMap(Json::parse(R"({"id": "b2", "name": null})")), (LeadBatch{"b2", ""}));
    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"id", "null"}, {"name", "5"}, {"category_id", "1"}, {"file_name", "[]"}, {"total_rows", "\"40\""},
        {"error_rows", "true"}, {"created_at", "1"}, {"booking_categories", "\"Dental\""}, {"uploaded_by", "[]"},
    };
    for (const auto& c : cases) {
        Json row = Json::parse(full);
        row[c.column] = Json::parse(c.value);
        EXPECT_THROW(LeadBatch::fromMap(row), RowTypeError) << c.column << " = " << c.value;
    }
    Json row = Json::parse(full);
    row["uploaded_by"]["full_name"] = 3;
    EXPECT_THROW(LeadBatch::fromMap(row), RowTypeError) << "the uploader's name";
}

// The text is trimmed first, and a blank search gives no condition. Input with enough digits and
// no letters searches the phone by digits alone, so "555-12" becomes *55512*; two digits, as in
// "12" or "+1 2", still search the name. In a name, %, _, * and the backslash each get a backslash
// in front, while commas and parentheses pass unchanged. The outer asterisks are the wildcards
// that match the text anywhere.
TEST(LeadSearch, NameOrDigitsAndEveryCharacterStandsForItself) {
    const struct {
        const char* search;
        const char* column;  // nullptr: no condition
        const char* pattern;
    } cases[] = {
        {"", nullptr, nullptr},
        {"   ", nullptr, nullptr},
        {" Pat ", "full_name", "*Pat*"},
        {"12", "full_name", "*12*"},
        {"Unit 7b", "full_name", "*Unit 7b*"},
        {"555-12", "phone_primary_e164", "*55512*"},
        {"(212) 5", "phone_primary_e164", "*2125*"},
        {"+1 2", "full_name", "*+1 2*"},
        {"50% off_", "full_name", "*50\\% off\\_*"},
        {"a\\b*c", "full_name", "*a\\\\b\\*c*"},
        {"a,b) or(x", "full_name", "*a,b) or(x*"},
    };
    for (const auto& c : cases) {
        const auto filter = LeadSearch::contactFilter(QString::fromUtf8(c.search));
        if (c.column == nullptr) {
            EXPECT_FALSE(filter) << c.search;
            continue;
        }
        // Stops the test if there is no filter, because the next line dereferences it.
        ASSERT_TRUE(filter) << c.search;
        const auto [column, value] = filter->toParam();
        EXPECT_EQ(column, QLatin1String(c.column)) << c.search;
        EXPECT_EQ(value, QStringLiteral("ilike.") + QString::fromUtf8(c.pattern)) << c.search;
    }
}

// The reasons include a comma, accented letters and a quoted phone, so the fixture settles quoting
// and encoding as well as wording. The file name carries the first eight characters of the batch
// id and no extension.
TEST(LeadErrorReport, BytesAndFileName) {
    LeadImportResult result;
    result.batchId = QStringLiteral("0f3c9a7e-1111-2222-3333-444455556666");
    result.errors = {{2, LeadImportResult::noPhoneReason()},
                     {5, LeadImportResult::notDialableReason(QStringLiteral("12ab"))},
                     {9, LeadImportResult::unknownAnswerReason()},
                     {14, QStringLiteral("Se rompió, é")}};
    // The macro must expand to a string literal, because it is joined to the file name at compile
    // time.
    QFile golden(QStringLiteral(ZELMO_LEADS_FIXTURES "/lead_import_errors.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, line endings included, so a reworded reason needs the fixture file
    // updated too.
    EXPECT_EQ(LeadErrorReport::csv(result).bytes(), golden.readAll());
    EXPECT_EQ(LeadErrorReport::fileName(result), "lead_import_errors_0f3c9a7e");

    result.errors.clear();
    // With no errors the report is the heading alone, without a line break after it.
    EXPECT_EQ(LeadErrorReport::csv(result).bytes(), QByteArray("Spreadsheet row,Reason"));
}

}  // namespace
}  // namespace zelmo
