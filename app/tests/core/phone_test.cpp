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

}  // namespace
}  // namespace zelmo
