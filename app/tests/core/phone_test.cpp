#include "core/utils/phone/pasted_number.h"
#include "core/utils/phone/phone.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using Text = std::optional<QString>;

TEST(Phone, ToE164) {
    const std::vector<std::pair<Text, Text>> cases = {
        {"  (202) 555-0123 ", "+12025550123"},
        {"202.555.0123", "+12025550123"},
        {"12025550123", "+12025550123"},
        {"+63 917 123 4567", "+639171234567"},
        {"011 44 20 7183 8750", "+442071838750"},  // US exit code, read by the parser
        {"1234567890", "+11234567890"},             // invalid, ten digits: assumed US
        {"0044 1234", "+441234"},                   // exit code kept off by the fallback
        {"+1 202 555", "+1202555"},                 // with "+" the digits are kept whatever their count
        {"555012", std::nullopt},
        {"5550123", "+5550123"},
        {"123456789012", "+123456789012"},
        {"00", std::nullopt},
        {"ext.", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [input, e164] : cases) {
        EXPECT_EQ(Phone::toE164(input), e164) << input.value_or("<none>").toStdString();
    }
}

TEST(Phone, IsDialableNeedsEightCharacters) {
    EXPECT_TRUE(Phone::isDialable(QStringLiteral("+1202555012")));
    EXPECT_TRUE(Phone::isDialable(QStringLiteral("555-0123")));
    EXPECT_FALSE(Phone::isDialable(QStringLiteral("+123456")));
    EXPECT_FALSE(Phone::isDialable(QStringLiteral("00")));
    EXPECT_FALSE(Phone::isDialable(QString()));
    EXPECT_FALSE(Phone::isDialable(std::nullopt));
}

TEST(Phone, Format) {
    const std::vector<std::pair<Text, QString>> cases = {
        {"+12025550123", "(202) 555-0123"},
        {"2025550123", "(202) 555-0123"},
        {"+44 20 7183 8750", "+442071838750"},
        {"0044 20 7183 8750", "+442071838750"},
        {"011 63 917 123 4567", "+639171234567"},
        {"1 (123) 456-7890", "(123) 456-7890"},  // invalid but US-shaped
        {"+1 123 456 7890", "(123) 456-7890"},
        {"+1287255602", "+1287255602"},  // a digit short: no US number is made of it
        {"+2125550123", "+2125550123"},
        {"555-01", "555-01"},
        {" ", ""},
        {std::nullopt, ""},
    };
    for (const auto& [input, display] : cases) {
        EXPECT_EQ(Phone::format(input), display) << input.value_or("<none>").toStdString();
    }
}

TEST(Phone, FormatAsTyped) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"2", "2"},
        {"202", "202"},
        {"2025", "(202) 5"},
        {"(202) 555", "(202) 555"},
        {"2025550", "(202) 555-0"},
        {"2025550123", "(202) 555-0123"},
        {"12025550123", "+12025550123"},
        {"+44 20", "+44 20"},
        {"abc", ""},
    };
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(Phone::formatAsTyped(typed), shown) << typed.toStdString();
    }
}

// A number pasted with a note: the number ends where a whole number does, and the note's digits
// never join it. Text that does not start with a number is none.
TEST(PastedNumber, NumberEndsWhereItsNoteBegins) {
    const struct {
        QString text;
        Text number;
        Text note;
        Text e164;
    } cases[] = {
        {"(212) 555-0107  best after 5pm", "(212) 555-0107", "best after 5pm", "+12125550107"},
        {"+1 (212) 555-0107 best after 5pm", "+1 (212) 555-0107", "best after 5pm", "+12125550107"},
        {"212.555.0107 ext 4", "212.555.0107", "ext 4", "+12125550107"},
        {"(212)555-0107/ mornings", "(212)555-0107", "mornings", "+12125550107"},
        {"212-555-0107 2 kids", "212-555-0107", "2 kids", "+12125550107"},
        {"1 212 555 0107 after 6", "1 212 555 0107", "after 6", "+12125550107"},
        {"212-555-0107x4", "212-555-0107", "x4", "+12125550107"},
        {"+44 20 7946 0958 evenings 7pm", "+44 20 7946 0958", "evenings 7pm", "+442079460958"},
        // Numbers no table knows keep what a possible number can hold.
        {"555 014 2277 5pm", "555 014 2277", "5pm", "+15550142277"},
        {"5550142277  safe cl", "5550142277", "safe cl", "+15550142277"},
        {" 2125550107 ", "2125550107", std::nullopt, "+12125550107"},
        {"ask front desk", std::nullopt, std::nullopt, std::nullopt},
        {"(ask front desk)", std::nullopt, std::nullopt, std::nullopt},
        {"1234 cell", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto read = PastedNumber::read(c.text);
        EXPECT_EQ(read ? std::optional(read->number) : std::nullopt, c.number);
        EXPECT_EQ(read ? read->note : std::nullopt, c.note);
        EXPECT_EQ(Phone::toE164(read ? std::optional(read->number) : std::nullopt), c.e164);
    }
}

}  // namespace
}  // namespace zelmo
