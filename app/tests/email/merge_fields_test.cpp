/*
 * Checks the text side of merge fields: which {{...}} spans count as placeholders, which of them a
 * field list does not know, and what rendering puts in their place. The tests share no state. The
 * email and SMS lists serve as the known keys, and samples() turns a list into the key-to-value
 * table that render() looks keys up in.
 */
#include "features/email/domain/merge_fields.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmo {
namespace {

TEST(MergeFields, PlaceholderSyntax) {
    const struct {
        const char* text;
        QStringList keys;
    } cases[] = {
        {"{{name}}", {"name"}},
        {"{{ name }}", {"name"}},
        {"{{\n\tname\r\n}}", {"name"}},
        {"{{Name}}", {"Name"}},
        {"{{first_name2}}", {"first_name2"}},
        // Whatever stands between the braces is a placeholder, and one no field fills.
        {"{{{name}}}", {"{name"}},
        {"{{first-name}}", {"first-name"}},
        {"{{contact.first_name}}", {"contact.first_name"}},
        {"{{}}", {""}},
        {"{{ na me }}", {"na me"}},
        {"{{ prénom }}", {"prénom"}},
        {"{name}", {}},
        {"{{ name }", {}},
        // Keys in order of first appearance, each once: what a template stores as its variables.
        {"Hi {{ first_name }}, see you {{appointment_date}}. {{first_name}}!", {"first_name", "appointment_date"}},
    };
    for (const auto& c : cases) {
        // The literals hold UTF-8 bytes and are decoded as such, or the accented key in {{ prénom
        // }} would not compare equal.
        EXPECT_EQ(MergeFields::placeholderKeys(QString::fromUtf8(c.text)), c.keys) << c.text;
    }
}

TEST(MergeFields, UnknownPlaceholdersAreJudgedAgainstEachKindsOwnList) {
    // Only the email list has name, while both have first_name, so one text gives two answers. {{
    // foo }} and {{foo}} are the same key and are reported once.
    const QString text = QStringLiteral("{{name}} {{ foo }} {{foo}} {{bar}} {{first_name}}");
    EXPECT_EQ(MergeFields::unknownPlaceholders(text, MergeFields::emailFields()), (QStringList{"foo", "bar"}));
    EXPECT_EQ(MergeFields::unknownPlaceholders(text, MergeFields::smsFields()), (QStringList{"name", "foo", "bar"}));
    EXPECT_TRUE(MergeFields::unknownPlaceholders(QStringLiteral("no fields"), {}).isEmpty());
}

TEST(MergeFields, RenderFillsKnownKeysLiterallyInOnePass) {
    const auto samples = MergeFields::samples(MergeFields::smsFields());
    EXPECT_EQ(MergeFields::render(QStringLiteral("{{ first_name }} {{first_name}} {{nope}} {{ Name }} {first_name}"), samples),
              "Corwin Corwin {{nope}} {{ Name }} {first_name}");

    // Value a holds sequences that a regex replacement could read as back-references. Value b
    // spells a placeholder that has a value itself, so a second pass over the result would turn
    // [{{c}}] into [C].
    const QHash<QString, QString> values = {
        {QStringLiteral("a"), QStringLiteral(R"($1 \1 \\ $& ${a})")},
        {QStringLiteral("b"), QStringLiteral("{{c}}")},
        {QStringLiteral("c"), QStringLiteral("C")},
    };
    EXPECT_EQ(MergeFields::render(QStringLiteral("[{{a}}] [{{b}}] [{{c}}]"), values), R"([$1 \1 \\ $& ${a}] [{{c}}] [C])")
        << "values are taken as written and never filled in themselves";
    EXPECT_EQ(MergeFields::render(QString(), values), QString());
}

TEST(MergeFields, FieldListsAndSamples) {
    const auto& email = MergeFields::emailFields();
    const auto& sms = MergeFields::smsFields();
    ASSERT_EQ(email.size(), 17u);
    ASSERT_EQ(sms.size(), 9u);
    EXPECT_EQ(email.front(), (MergeField{"name", "Client full name", "Corwin Halvey"}));
    EXPECT_EQ(email.back().key, "company_name");
    EXPECT_EQ(sms.front().key, "customer_name");
    EXPECT_EQ(sms.back(), (MergeField{"phone_number", "Contact number", "+15550142277"}));

    for (const auto* fields : {&email, &sms}) {
        const auto samples = MergeFields::samples(*fields);
        // samples() is looked up by key, so two fields sharing a key would collapse into one entry
        // and leave the sizes unequal.
        EXPECT_EQ(samples.size(), qsizetype(fields->size())) << "keys are unique";
        for (const MergeField& field : *fields) {
            EXPECT_EQ(samples.value(field.key), field.sample) << field.key.toStdString();
        }
    }
    const auto emailSample = MergeFields::samples(email).value("email");
    EXPECT_TRUE(emailSample.endsWith("@example.com")) << emailSample.toStdString();
}

}  // namespace
}  // namespace zelmo
