/*
 * Runs the same samples through the UTF-16 and UTF-8 checks, which must agree, and then tests the
 * message meant for the form.
 */
#include "fields/extension_rule.h"

#include <gtest/gtest.h>

#include <QString>

namespace zelmo {
namespace {

TEST(ExtensionRule, OnlyTwoToSixDigitsAndNothingElse) {
    const struct {
        QString typed;
        bool valid;
    } cases[] = {
        {QStringLiteral("12"), true},           {QStringLiteral("2001"), true},
        {QStringLiteral("123456"), true},       {QStringLiteral("1"), false},
        {QStringLiteral("1234567"), false},     {QStringLiteral("12ab12ab"), false},
        {QStringLiteral("1212 "), false},       {QStringLiteral("12-12"), false},
        {QStringLiteral(u"١٢٣"), false},        {QStringLiteral(u"１２３"), false},
        {QStringLiteral("+12"), false},         {QString(), false},
    };
    for (const auto& c : cases) {
        const std::u16string_view utf16(QStringView(c.typed).utf16(), static_cast<std::size_t>(c.typed.size()));
        EXPECT_EQ(ExtensionRule::isValid(utf16), c.valid) << c.typed.toStdString();
        // In UTF-8 the three Arabic-Indic digits take six bytes, which fits the length limit, so
        // it is the digit test that refuses them. The three full-width digits take nine bytes and
        // already fail on length.
        EXPECT_EQ(ExtensionRule::isValid(std::string_view(c.typed.toStdString())), c.valid) << c.typed.toStdString();
    }
    // The form reads around blanks and takes a blank field as no extension.
    EXPECT_EQ(ExtensionRule::problem(QStringLiteral(" 2001 ")), std::nullopt);
    // Blank input gives no problem here, although the bare check refuses an empty text.
    EXPECT_EQ(ExtensionRule::problem(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(ExtensionRule::problem(QStringLiteral("12ab12ab")), QStringLiteral("Use 2 to 6 digits"));
}

}  // namespace
}  // namespace zelmo
