#include "sms/sms_segments.h"

#include <string>
#include <string_view>

namespace zelmo {
namespace {

// The GSM 03.38 default alphabet without its escape code, and the characters of the extension table
// that a phone shows (the escape and the character make two septets on the air).
constexpr std::u16string_view kBasicSet =
    u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";
constexpr std::u16string_view kExtensionSet = u"^{}\\[]~|€";
static_assert(kBasicSet.size() == 127 && kExtensionSet.size() == 9);

struct Packing {
    int single;      // the whole body in one message
    int perSegment;  // each part of a long message
};
constexpr Packing kGsmPacking{160, 153};
constexpr Packing kUcs2Packing{70, 67};

// Septets a BMP character costs in the GSM alphabet; 0 when the alphabet cannot carry it.
int septets(char16_t unit) {
    if (kBasicSet.find(unit) != std::u16string_view::npos) {
        return 1;
    }
    return kExtensionSet.find(unit) != std::u16string_view::npos ? 2 : 0;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Calls visit(units, septets) for each code point of `body`: its UTF-16 length, and its GSM cost (0
// when GSM cannot carry it). A surrogate pair is one code point; a lone surrogate stands for itself.
// Stops early when visit returns false.
template <class Visit>
void forEachCodePoint(std::u16string_view body, Visit visit) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char16_t unit = body[i];
        const bool pair = isHighSurrogate(unit) && i + 1 < body.size() && isLowSurrogate(body[i + 1]);
        const bool goOn = pair ? visit(2, 0) : visit(1, septets(unit));
        i += pair ? 1 : 0;
        if (!goOn) {
            return;
        }
    }
}

// UTF-8 as UTF-16. A byte that starts no well-formed sequence becomes U+FFFD, which GSM cannot carry.
std::u16string utf16Of(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool wellFormed = length > 0 && i + length <= utf8.size();
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!wellFormed || code > 0x10FFFF) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

}  // namespace

SmsSegments::Result SmsSegments::countUtf8(std::string_view body) { return count(utf16Of(body)); }

bool SmsSegments::isGsm7(std::u16string_view body) {
    bool gsm = true;
    forEachCodePoint(body, [&gsm](int, int cost) { return gsm = cost > 0; });
    return gsm;
}

SmsSegments::Result SmsSegments::count(std::u16string_view body) {
    if (body.empty()) {
        return {0, kGsmPacking.single, false};
    }
    const bool unicode = !isGsm7(body);
    const Packing packing = unicode ? kUcs2Packing : kGsmPacking;
    // Packs the long form as it goes and sums the whole, which decides whether one message holds it.
    std::size_t total = 0;
    int segments = 1;
    int used = 0;
    forEachCodePoint(body, [&](int units, int cost) {
        const int size = unicode ? units : cost;
        total += size;
        if (used + size > packing.perSegment) {
            ++segments;
            used = 0;
        }
        used += size;
        return true;
    });
    if (total <= static_cast<std::size_t>(packing.single)) {
        return {1, packing.single - static_cast<int>(total), unicode};
    }
    return {segments, packing.perSegment - used, unicode};
}

}  // namespace zelmo
