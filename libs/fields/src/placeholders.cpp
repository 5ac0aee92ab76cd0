/*
 * Finds placeholders in a single left-to-right scan, pairing each opener with the nearest closer
 * after it and resuming behind that closer. The yes-or-no checks do just the first step of that
 * search, in either encoding, and build no list.
 */
#include "fields/placeholders.h"

namespace zelmo {
namespace {

constexpr std::u16string_view kOpen = u"{{";
constexpr std::u16string_view kClose = u"}}";

// Unicode's white space. Invisible format characters (the zero-width space, joiners) are not: a key
// holding one is another key.
bool isWhiteSpace(char16_t unit) {
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// Text of nothing but white space shrinks to an empty view, so "{{ }}" and "{{}}" have the same
// key.
std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <class Char>
bool holdsOne(std::basic_string_view<Char> text, std::basic_string_view<Char> open, std::basic_string_view<Char> close) {
    const std::size_t start = text.find(open);
    return start != std::basic_string_view<Char>::npos &&
           text.find(close, start + open.size()) != std::basic_string_view<Char>::npos;
}

}  // namespace

std::vector<Placeholders::Span> Placeholders::find(std::u16string_view text) {
    std::vector<Span> spans;
    std::size_t from = 0;
    while (true) {
        const std::size_t start = text.find(kOpen, from);
        if (start == std::u16string_view::npos) {
            break;
        }
        const std::size_t close = text.find(kClose, start + kOpen.size());
        // With no closer after this opener there is none after a later one either, so the scan can
        // stop.
        if (close == std::u16string_view::npos) {
            break;
        }
        const std::size_t end = close + kClose.size();
        // In "{{a {{b}} c}}" the opener is at 0 and the closer at 7, so the key is the five units
        // "a {{b" and the scan goes on at 9. The key is a view into the caller's text and must not
        // outlive it.
        spans.push_back({start, end, trimmed(text.substr(start + kOpen.size(), close - start - kOpen.size()))});
        from = end;
    }
    return spans;
}

bool Placeholders::any(std::u16string_view text) { return holdsOne(text, kOpen, kClose); }

bool Placeholders::any(std::string_view utf8) {
    return holdsOne(utf8, std::string_view("{{"), std::string_view("}}"));
}

}  // namespace zelmo
