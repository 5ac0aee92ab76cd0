#include "sms/sms_segments.h"

#include <QChar>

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

// Calls visit(units, septets) for each code point of `body`: its UTF-16 length, and its GSM cost (0
// when GSM cannot carry it). A surrogate pair is one code point; a lone surrogate stands for itself.
// Stops early when visit returns false.
template <class Visit>
void forEachCodePoint(QStringView body, Visit visit) {
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t unit = body[i].unicode();
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < body.size() && QChar::isLowSurrogate(body[i + 1].unicode());
        const bool goOn = pair ? visit(2, 0) : visit(1, septets(unit));
        i += pair ? 1 : 0;
        if (!goOn) {
            return;
        }
    }
}

}  // namespace

bool SmsSegments::isGsm7(QStringView body) {
    bool gsm = true;
    forEachCodePoint(body, [&gsm](int, int cost) { return gsm = cost > 0; });
    return gsm;
}

SmsSegments::Result SmsSegments::count(QStringView body) {
    if (body.isEmpty()) {
        return {0, kGsmPacking.single, false};
    }
    const bool unicode = !isGsm7(body);
    const Packing packing = unicode ? kUcs2Packing : kGsmPacking;
    // Packs the long form as it goes and sums the whole, which decides whether one message holds it.
    qsizetype total = 0;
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
    if (total <= packing.single) {
        return {1, packing.single - int(total), unicode};
    }
    return {segments, packing.perSegment - used, unicode};
}

}  // namespace zelmo
