/*
 * Checks the plain audit records without a screen or a backend. One part covers the entry: its
 * label, tone, mark and sensitivity, which follow from the action name, and its reading from a
 * JSON row. The other part covers the comparison of old and new values and the wording of fields
 * and values. An entry hands its two recorded values to that comparison, which yields the changed
 * fields; their keys and values are then turned into text. Most cases are tables of input and
 * expected text.
 */
#include "features/audit/domain/audit_changes.h"
#include "features/audit/domain/audit_entry.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// Sets the action and leaves the other fields at their defaults, since the label, tone, mark and
// sensitivity are checked from the action alone.
AuditEntry entryFor(const char* action) {
    AuditEntry entry;
    entry.action = QString::fromLatin1(action);
    return entry;
}

// A fixed time of loading in UTC, so the fallback for an unreadable time can be compared exactly.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);

TEST(AuditEntryRecord, ActionsReadAsLabelsColoursAndMarks) {
    using Mark = AuditEntry::Mark;
    const Tone amber = Tone::Warning, red = Tone::Danger, blue = Tone::Info;
    struct Case {
        const char* action;
        bool sensitive;
        const char* label;
        Tone tone;
        Mark mark;
    };
    // Sensitivity decides the colour before the kind of action does: delete_contact is red, while
    // delete_user is amber and still has the remove mark. The mark is therefore chosen
    // independently of the tone. An action without any words, such as "__", keeps its raw text as
    // label instead of becoming blank.
    const Case cases[] = {
        {"update_smtp_settings", true, "Update smtp settings", amber, Mark::edit},
        {"delete_contact", false, "Delete contact", red, Mark::remove},
        {"delete_user", true, "Delete user", amber, Mark::remove},
        {"hangup_call", true, "Hangup call", amber, Mark::hangUp},
        {"listen_call", true, "Listen call", amber, Mark::listen},
        {"whisper_call", true, "Whisper call", amber, Mark::whisper},
        {"buy_number", true, "Buy number", amber, Mark::buy},
        {"release_number", true, "Release number", amber, Mark::release},
        {"send_test_email", false, "Send test email", blue, Mark::mailOut},
        {"bulk_sms", true, "Bulk sms", amber, Mark::campaign},
        {"attendance_correction", true, "Attendance correction", amber, Mark::correction},
        {"create_user", false, "Create user", blue, Mark::create},
        {"sync_numbers", false, "Sync numbers", blue, Mark::other},
        {"__", false, "__", blue, Mark::other},
        {"", false, "", blue, Mark::other},
    };
    // The action is added to each message, because a failure in a loop would otherwise not tell
    // which case it was.
    for (const Case& c : cases) {
        const AuditEntry entry = entryFor(c.action);
        EXPECT_EQ(entry.isSensitive(), c.sensitive) << c.action;
        EXPECT_EQ(entry.label(), QString::fromLatin1(c.label)) << c.action;
        EXPECT_EQ(entry.tone(), c.tone) << c.action;
        EXPECT_EQ(entry.mark(), c.mark) << c.action;
    }
}

TEST(AuditEntryRecord, ReadsARowWithItsUserAndValues) {
    const Json row = {{"id", "a1"},
                      {"action", "attendance_correction"},
                      {"entity_type", "attendance"},
                      {"entity_id", "r9"},
                      {"old_value", {{"time_out", nullptr}}},
                      {"new_value", {{"time_out", "2026-12-14T17:00:00Z"}}},
                      {"ip_address", "10.0.0.7"},
                      {"user_agent", "Zelmo/1.0"},
                      {"created_at", "2026-12-14T08:30:00.123456+00:00"},
                      {"user", {{"full_name", "Sam Super"}, {"email", "sam@example.com"}}}};
    const AuditEntry entry = AuditEntry::fromMap(row, kNow);
    EXPECT_EQ(entry.id, "a1");
    EXPECT_EQ(entry.entityId, "r9");
    EXPECT_EQ(entry.fullName, "Sam Super");
    EXPECT_EQ(entry.email, "sam@example.com");
    // The database writes microseconds and QTime holds milliseconds, so .123456 is read as 123.
    EXPECT_EQ(entry.createdAt.toUTC(), QDateTime(QDate(2026, 12, 14), QTime(8, 30, 0, 123), Qt::UTC));
    // The value counts as present although its one field is null: an object with a null field is
    // not the same as no object.
    ASSERT_TRUE(entry.oldValue.has_value());
    EXPECT_TRUE(entry.oldValue->contains("time_out"));

    // The system's own actions have no user; an unreadable time reads as the time of loading, and
    // recorded values that are no objects have no fields to show.
    const AuditEntry system = AuditEntry::fromMap(
        {{"id", "a2"}, {"action", nullptr}, {"created_at", "yesterday"}, {"user", nullptr}, {"old_value", "x"},
         {"new_value", Json::array({1})}},
        kNow);
    // A null action becomes an empty string rather than an error.
    EXPECT_EQ(system.action, "");
    EXPECT_FALSE(system.fullName.has_value());
    EXPECT_EQ(system.createdAt, kNow);
    EXPECT_FALSE(system.oldValue.has_value());
    EXPECT_FALSE(system.newValue.has_value());

    // The id is the one field whose absence is tested as an error; the row above has gaps
    // elsewhere and still loads.
    EXPECT_ANY_THROW(AuditEntry::fromMap({{"action", "x"}}, kNow)) << "an entry needs its id";
}

TEST(AuditChangesTest, KeepsTheFieldsThatDifferInTheirOrder) {
    // The fields stand in a different order on the two sides, so they have to be matched by key
    // and not by position.
    const Json before = {{"status", "open"}, {"hours", 8}, {"tags", {"a", "b"}}, {"note", nullptr}};
    const Json after = {{"hours", 8.0}, {"status", "closed"}, {"tags", {"a", "b"}}, {"note", nullptr}, {"reason", "late"}};
    const std::vector<AuditChange> changes = AuditChanges::between(before, after);
    // Hours is dropped because 8 and 8.0 compare equal as JSON numbers, and tags and note are
    // identical. That leaves status, which changed, and reason, which exists only afterwards.
    ASSERT_EQ(changes.size(), 2u);
    // The order is not alphabetical, which would put reason before status.
    EXPECT_EQ(changes[0].key, "status");
    EXPECT_EQ(changes[1].key, "reason");
    // A field that was not recorded before has no old value at all, rather than a null one.
    EXPECT_FALSE(changes[1].before.has_value());

    EXPECT_TRUE(AuditChanges::between(after, after).empty());
    // Without an old record each field of the new one counts as a change, here two.
    EXPECT_EQ(AuditChanges::between(std::nullopt, Json{{"a", 1}, {"b", 2}}).size(), 2u);
}

TEST(AuditChangesTest, ValuesAndFieldsReadAsText) {
    // A missing value and a JSON null read alike, but an empty string has its own word. Lists and
    // objects are joined with commas, and their parts go through the same wording: is_active
    // inside an object gives "Is active: Yes". "2026-13-45" has the shape of a date but no valid
    // month, so it stays as written, and so does a date followed by other text.
    const std::pair<std::optional<Json>, const char*> values[] = {
        {std::nullopt, "Not set"},
        {Json(nullptr), "Not set"},
        {Json(false), "No"},
        {Json(true), "Yes"},
        {Json::array({"a", "b"}), "a, b"},
        {Json{{"first_name", "Ana"}, {"is_active", true}}, "First name: Ana, Is active: Yes"},
        {Json("auto_closed"), "auto closed"},
        {Json(""), "Empty"},
        {Json(12.5), "12.5"},
        // Recorded dates and times read as dates, not as the database wrote them.
        {Json("2026-03-20"), "Mar 20, 2026"},
        {Json("2026-03-20T14:05:00"), "Mar 20, 2026 2:05 PM"},
        {Json::array({"2026-03-20", "2026-13-45"}), "Mar 20, 2026, 2026-13-45"},
        {Json("2026-03-20 notes"), "2026-03-20 notes"},
    };
    for (const auto& [value, shown] : values) {
        EXPECT_EQ(AuditChanges::displayValue(value), QString::fromUtf8(shown)) << shown;
    }
    EXPECT_EQ(AuditChanges::fieldLabel("first_name"), "First name");
    // A key made up of separators alone is shown as it is, so that a label is never blank.
    EXPECT_EQ(AuditChanges::fieldLabel("_"), "_");
}

TEST(AuditChangesTest, FieldsReadInTheWordsOfTheirScreens) {
    // The key selects the wording here. Pay fields become peso amounts with two decimals, also
    // when the amount was recorded as a string: "-25.5" gives a minus sign, the currency sign and
    // 25.50. A role or page that is not known is shown unchanged, as with "owner" and
    // "/audit-probe". Null stays "Not set" even for a pay field.
    const struct {
        const char* key;
        Json value;
        const char* label;
        const char* shown;
    } fields[] = {
        {"basic_pay", 1500.0, "Basic pay", "\u20B11,500.00"},
        {"net_pay", "-25.5", "Net pay", "-\u20B125.50"},
        {"sss_ee", 100, "SSS", "\u20B1100.00"},
        {"ring_timeout", 20, "Ring time", "20 seconds"},
        {"role", "super_admin", "Role", "Super Admin"},
        {"role", "owner", "Role", "owner"},
        {"page", "/contacts", "Page", "Contacts (/contacts)"},
        {"page", "/audit-probe", "Page", "/audit-probe"},
        {"enabled", true, "Can open the page", "Yes"},
        {"is_active", false, "Active", "No"},
        {"members", Json::array({"Ana Agent", "Bo Admin"}), "Members", "Ana Agent, Bo Admin"},
        {"after_hours", "Ring group Sales", "After hours", "Ring group Sales"},
        {"holiday_date", "2031-12-25", "Date", "Dec 25, 2031"},
        {"bonus", nullptr, "Bonus", "Not set"},
    };
    for (const auto& field : fields) {
        // Adds the key to the messages of both checks below.
        SCOPED_TRACE(field.key);
        EXPECT_EQ(AuditChanges::fieldLabel(QString::fromLatin1(field.key)), QString::fromLatin1(field.label));
        // This overload takes the key as well, because the same value reads differently by field:
        // 20 becomes "20 seconds" for ring_timeout.
        EXPECT_EQ(AuditChanges::displayValue(QString::fromLatin1(field.key), field.value),
                  QString::fromUtf8(field.shown));
    }
}

TEST(AuditChangesTest, TheTargetIsNamedApartFromTheChanges) {
    const Json before = {{"target_name", "Agent on /contacts"}, {"role", "agent"}, {"enabled", false}};
    const Json after = {{"target_name", "Agent on /contacts"}, {"role", "agent"}, {"enabled", true}};
    const std::vector<AuditChange> changes = AuditChanges::between(before, after);
    // The role is equal on both sides and the target's name is kept out of the comparison, so
    // enabled alone remains.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "enabled");
    EXPECT_EQ(AuditChanges::targetName(before, after), "Agent on /contacts");

    // A renamed record reads by its new name; a removed one by its last; an entry that records
    // only the name shows no fields.
    EXPECT_EQ(AuditChanges::targetName(Json{{"target_name", "Sales"}}, Json{{"target_name", "Sales East"}}), "Sales East");
    EXPECT_EQ(AuditChanges::targetName(Json{{"target_name", "Sales"}}, std::nullopt), "Sales");
    // With no old record each field would count as a change, yet the name is left out here too.
    EXPECT_TRUE(AuditChanges::between(std::nullopt, Json{{"target_name", "Ana"}}).empty());

    // Entries written before the backend named their targets still read, without one.
    AuditEntry older;
    older.oldValue = Json{{"is_active", true}};
    older.newValue = Json{{"is_active", false}};
    // No name is made up from the other fields; the comparison below still finds the change of
    // is_active.
    EXPECT_FALSE(older.targetName().has_value());
    EXPECT_EQ(AuditChanges::between(older.oldValue, older.newValue).size(), 1u);
}

}  // namespace
