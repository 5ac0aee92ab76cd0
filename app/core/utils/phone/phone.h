#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// Phone numbers as people type or import them, turned into the E.164 form the system stores and dials.
// The home region is the United States: numbers without a country code are read as US numbers.
// Nothing here throws; numbers the parser rejects go through digit-based fallbacks.
class Phone {
public:
    // How whole a number the text is: a valid number, one of a length its country allows, or neither.
    enum class Completeness { none, possible, valid };

    Phone() = delete;

    // "+<country code><national number>", or nothing for absent, blank or unusable text.
    static std::optional<QString> toE164(const std::optional<QString>& text);
    // Whether toE164 gives at least 8 characters ("+" and seven digits).
    static bool isDialable(const std::optional<QString>& text);
    // Display text: "(AAA) BBB-CCCC" for US numbers, E.164 for others; "" for absent or blank text.
    static QString format(const std::optional<QString>& text);
    // Live mask for an input field; international input (starting with "+") is left as typed.
    static QString formatAsTyped(const QString& text);
    // The digits 0 to 9 of the text, in order; everything else dropped.
    static QString digits(QStringView text);
    // Read as toE164 reads it: by its country code after "+", else as a US number.
    static Completeness completeness(const QString& text);
};

}  // namespace zelmo
