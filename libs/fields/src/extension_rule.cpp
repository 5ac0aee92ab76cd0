/*
 * Checks length and digits in one template for both text encodings, so the UTF-16 and UTF-8 forms
 * cannot drift apart.
 */
#include "fields/extension_rule.h"

namespace zelmo {
namespace {

template <class Char>
bool digitsOnly(std::basic_string_view<Char> text, std::size_t fewest) {
    if (text.size() < fewest || text.size() > static_cast<std::size_t>(ExtensionRule::kMaxDigits)) {
        return false;
    }
    for (const Char c : text) {
        if (c < Char('0') || c > Char('9')) {
            return false;
        }
    }
    return true;
}

constexpr auto kFewest = static_cast<std::size_t>(ExtensionRule::kMinDigits);

}  // namespace

bool ExtensionRule::isValid(std::u16string_view text) { return digitsOnly(text, kFewest); }

bool ExtensionRule::isValid(std::string_view utf8) { return digitsOnly(utf8, kFewest); }

// With no minimum, an empty text and a single digit pass too, as text still being typed must.
bool ExtensionRule::couldBecomeValid(std::u16string_view text) { return digitsOnly(text, 0); }

}  // namespace zelmo
