#include "phone/dialable_number.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using Text = std::optional<std::string>;

// Every text either becomes the one number it names or no number at all: nothing is guessed from
// digits the tables refuse, and no character is dropped or read as a keypad digit.
TEST(DialableNumber, IsTheValidNumberTheTextNamesOrNothing) {
    const struct {
        const char* text;
        Text e164;
    } cases[] = {
        // A US number in the ways people write it.
        {"2125550107", "+12125550107"},
        {"  (212) 555-0107 ", "+12125550107"},
        {"212.555.0107", "+12125550107"},
        {"212-555-0107", "+12125550107"},
        {"212/555 0107", "+12125550107"},
        {"1 212 555 0107", "+12125550107"},
        {"1-212-555-0107", "+12125550107"},
        {"+1 (212) 555-0107", "+12125550107"},
        {"+12125550107", "+12125550107"},
        // International, after "+" or an exit code.
        {"+44 20 7946 0958", "+442079460958"},
        {"0044 20 7946 0958", "+442079460958"},
        {"011 44 20 7946 0958", "+442079460958"},
        {"+63 917 123 4567", "+639171234567"},
        // Letters: a mistyped O for a zero, a keypad word, an extension, a note.
        {"212555O1O1", std::nullopt},
        {"212555O1O1abc", std::nullopt},
        {"2125O5O1O7", std::nullopt},  // three letters would make the keypad digits of a valid number
        {"1-800-FLOWERS", std::nullopt},
        {"212-555-0107 ext 4", std::nullopt},
        {"212-555-0107x4", std::nullopt},
        {"212-555-0107 safe cl", std::nullopt},
        // Digits no country's tables know.
        {"1234567890", std::nullopt},
        {"555 014 2277", std::nullopt},
        {"+1 555 555 5555", std::nullopt},
        {"21255511", std::nullopt},
        {"5550123", std::nullopt},
        {"+999 1234567", std::nullopt},
        {"+1 202 555", std::nullopt},
        {"123456789012", std::nullopt},
        // Marks out of place, or nothing at all.
        {"++12125550107", std::nullopt},
        {"(+1) 212 555 0107", std::nullopt},
        {"212#555#0107", std::nullopt},
        {"00", std::nullopt},
        {"+", std::nullopt},
        {"  ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialableNumber::e164(c.text), c.e164) << c.text;
    }
}

TEST(DialableNumber, RefusesTextLongerThanAnyWrittenNumber) {
    EXPECT_EQ(DialableNumber::e164("+1 " + std::string(80, ' ') + "212 555 0107"), std::nullopt);
}

}  // namespace
}  // namespace zelmo
