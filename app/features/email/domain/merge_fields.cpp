/*
 * Holds the fixed field lists for the two template kinds and the operations editors need on
 * template text. Finding, writing and replacing placeholders is left to Placeholders, so the
 * syntax is defined in one place; this code adds which keys are known and which values go in. For
 * a preview, samples() turns a field list into the value table that render() takes. For a check,
 * unknownPlaceholders() compares the keys in a text with a field list.
 */
#include "features/email/domain/merge_fields.h"

#include "fields/placeholders.h"

#include <QSet>

#include <optional>

namespace zelmo {

const std::vector<MergeField>& MergeFields::emailFields() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference. The keys are what stored templates contain: renaming one makes the
    // templates that use it show an unknown placeholder.
    static const std::vector<MergeField> fields = {
        {QStringLiteral("name"), QStringLiteral("Client full name"), QStringLiteral("Corwin Halvey")},
        {QStringLiteral("first_name"), QStringLiteral("First name"), QStringLiteral("Corwin")},
        {QStringLiteral("last_name"), QStringLiteral("Last name"), QStringLiteral("Halvey")},
        {QStringLiteral("age"), QStringLiteral("Client age"), QStringLiteral("56")},
        {QStringLiteral("status"), QStringLiteral("Civil status"), QStringLiteral("Single")},
        {QStringLiteral("number"), QStringLiteral("Contact number"), QStringLiteral("+15550142277")},
        {QStringLiteral("email"), QStringLiteral("Client email"), QStringLiteral("corwin.halvey@example.com")},
        {QStringLiteral("schedule_date"), QStringLiteral("Appointment date"), QStringLiteral("August 1, 2026")},
        {QStringLiteral("schedule_time"), QStringLiteral("Appointment time"), QStringLiteral("1:30 PM")},
        {QStringLiteral("timezone"), QStringLiteral("Timezone"), QStringLiteral("PST")},
        {QStringLiteral("leads"), QStringLiteral("Leads source"), QStringLiteral("tam july")},
        {QStringLiteral("dialer"), QStringLiteral("Dialer"), QStringLiteral("MC")},
        {QStringLiteral("agent"), QStringLiteral("Submitting agent"), QStringLiteral("Renna Delcour")},
        {QStringLiteral("category"), QStringLiteral("Booking category"), QStringLiteral("ALOHA")},
        {QStringLiteral("booking_reference"), QStringLiteral("Booking reference"), QStringLiteral("BK-2026-00184")},
        {QStringLiteral("confirmed_date"), QStringLiteral("Date confirmed"), QStringLiteral("August 3, 2026")},
        {QStringLiteral("company_name"), QStringLiteral("Your company name"), QStringLiteral("ZELMO BPO")},
    };
    return fields;
}

const std::vector<MergeField>& MergeFields::smsFields() {
    // Only first_name, company_name and booking_reference are keys in both lists. Text copied from
    // an email template with "{{name}}" is therefore reported as unknown here, where the same
    // value is called customer_name.
    static const std::vector<MergeField> fields = {
        {QStringLiteral("customer_name"), QStringLiteral("Client full name"), QStringLiteral("Corwin Halvey")},
        {QStringLiteral("first_name"), QStringLiteral("Client first name"), QStringLiteral("Corwin")},
        {QStringLiteral("appointment_date"), QStringLiteral("Appointment date"), QStringLiteral("August 1, 2026")},
        {QStringLiteral("appointment_time"), QStringLiteral("Appointment time"), QStringLiteral("1:30 PM")},
        {QStringLiteral("agent_name"), QStringLiteral("Submitting agent"), QStringLiteral("Renna Delcour")},
        {QStringLiteral("company_name"), QStringLiteral("Your company name"), QStringLiteral("ZELMO BPO")},
        {QStringLiteral("booking_reference"), QStringLiteral("Booking reference"), QStringLiteral("BK-2026-00184")},
        {QStringLiteral("booking_category"), QStringLiteral("Booking category"), QStringLiteral("ALOHA")},
        {QStringLiteral("phone_number"), QStringLiteral("Contact number"), QStringLiteral("+15550142277")},
    };
    return fields;
}

QStringList MergeFields::placeholderKeys(const QString& text) { return Placeholders::keys(text); }

QStringList MergeFields::unknownPlaceholders(const QString& text, const std::vector<MergeField>& fields) {
    QSet<QString> known;
    for (const MergeField& field : fields) {
        known.insert(field.key);
    }
    // Removing the known keys from the full list keeps its order and its lack of duplicates. With
    // the email fields, "{{name}} {{nme}} {{ Name }}" gives the keys name, nme and Name, and
    // leaves nme and Name, since case counts.
    QStringList unknown = placeholderKeys(text);
    unknown.removeIf([&known](const QString& key) { return known.contains(key); });
    return unknown;
}

QString MergeFields::written(const QStringList& keys) { return Placeholders::written(keys); }

QString MergeFields::render(const QString& text, const QHash<QString, QString>& values) {
    return Placeholders::render(text, [&values](const QString& key) -> std::optional<QString> {
        // Looked up with an iterator so that a missing key can be told from a key with an empty
        // value: the first leaves the placeholder standing, the second replaces it with nothing.
        // With only first_name set to "Corwin", "Hi {{first_name}} {{x}}" becomes "Hi Corwin
        // {{x}}".
        const auto value = values.constFind(key);
        return value == values.constEnd() ? std::nullopt : std::optional(*value);
    });
}

QHash<QString, QString> MergeFields::samples(const std::vector<MergeField>& fields) {
    QHash<QString, QString> samples;
    for (const MergeField& field : fields) {
        // If two fields shared a key, the later sample would replace the earlier one.
        samples.insert(field.key, field.sample);
    }
    return samples;
}

}  // namespace zelmo
