#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// Phone numbers as people type or import them, turned into the E.164 form the system stores and dials.
// The home region is the United States: numbers without a country code are read as US numbers.
// Only a number valid for its country counts (DialableNumber): nothing is guessed from digits.
// Nothing here throws.
class Phone {
public:
    Phone() = delete;

    // "+<country code><national number>" of a valid number, or nothing for absent, blank or any other
    // text.
    static std::optional<QString> toE164(const std::optional<QString>& text);
    // Whether toE164 gives a number: the one test before anything is stored, dialled or texted.
    static bool isDialable(const std::optional<QString>& text);
    // Display text: "(AAA) BBB-CCCC" for US numbers, E.164 for others; "" for absent or blank text.
    // Text that is no valid number is shown as written (ten US-shaped digits grouped as such).
    static QString format(const std::optional<QString>& text);
    // Live mask for an input field; international input (starting with "+") is left as typed.
    static QString formatAsTyped(const QString& text);
    // The digits 0 to 9 of the text, in order; everything else dropped.
    static QString digits(QStringView text);
};

}  // namespace zelmo
