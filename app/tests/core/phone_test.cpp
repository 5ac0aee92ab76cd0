#include "core/utils/phone/pasted_number.h"
#include "core/utils/phone/phone.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using Text = std::optional<QString>;

// Only a valid number has an E.164 form: nothing is guessed from digits, and no letter is dropped.
TEST(Phone, ToE164) {
    const std::vector<std::pair<Text, Text>> cases = {
        {"  (202) 555-0123 ", "+12025550123"},
        {"202.555.0123", "+12025550123"},
        {"12025550123", "+12025550123"},
        {"+63 917 123 4567", "+639171234567"},
        {"011 44 20 7183 8750", "+442071838750"},  // US exit code
        {"0044 20 7183 8750", "+442071838750"},    // the exit code most of the world dials
        {"212555O1O1abc safe cl", std::nullopt},    // letters for zeros and a note
        {"212555O1O1", std::nullopt},
        {"1234567890", std::nullopt},               // ten digits no area code has
        {"0044 1234", std::nullopt},
        {"+1 202 555", std::nullopt},
        {"+999 1234567", std::nullopt},             // no such country code
        {"5550123", std::nullopt},
        {"123456789012", std::nullopt},
        {"00", std::nullopt},
        {"ext.", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [input, e164] : cases) {
        EXPECT_EQ(Phone::toE164(input), e164) << input.value_or("<none>").toStdString();
        EXPECT_EQ(Phone::isDialable(input), e164.has_value()) << input.value_or("<none>").toStdString();
    }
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
        // Letters are never dropped to show the digits left as a number.
        {"2125O5O1O7", "2125O5O1O7"},
        {"212555O1O10", "212555O1O10"},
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

// A number pasted with a note: the number ends where a valid number ends, and the note's digits never
// join it. Text that does not start with a valid number is none.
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
        {" 2125550107 ", "2125550107", std::nullopt, "+12125550107"},
        // Digits that make no valid number are no number, however a note follows them.
        {"212555O1O1abc safe cl", std::nullopt, std::nullopt, std::nullopt},
        {"555 014 2277 5pm", std::nullopt, std::nullopt, std::nullopt},
        {"5550142277  safe cl", std::nullopt, std::nullopt, std::nullopt},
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
