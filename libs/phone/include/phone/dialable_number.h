#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// A phone number as people type, paste or import it, judged by the phone-number library's tables:
// only a number that is valid for its country is one the system stores, dials or texts. Numbers
// without a country code are read as US numbers; "+" or the exit codes "00" and "011" start an
// international one. The text may hold digits and the marks people group them with (blanks and
// "( ) . - /"), nothing else: a letter is never dropped or read as a keypad digit, so a mistyped
// "O" for a zero makes no number at all instead of another one.
//
// Plain C++ on purpose: the database's own check compiles this very source.
class DialableNumber {
public:
    DialableNumber() = delete;

    // The E.164 form ("+", country code, national number) of a valid number; nothing for any other
    // text, blank text included.
    static std::optional<std::string> e164(std::string_view text);
};

}  // namespace zelmo
