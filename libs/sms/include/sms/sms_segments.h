#pragma once

#include <string_view>

#ifdef QT_CORE_LIB
#include <QStringView>
#endif

namespace zelmo {

// How many SMS segments a body bills as, counted the way carriers bill them.
//
// A body made only of the GSM 03.38 default alphabet and its extension table goes out in 7-bit
// septets: 160 in a single message, 153 in each part of a long one (the rest is the part header). An
// extension character (^ { } \ [ ] ~ | €) is sent as an escape and the character, so it costs two
// septets. Any other character sends the whole body as UCS-2: 70 code units alone, 67 per part, a
// character outside the Basic Multilingual Plane taking two. A part never ends between the two halves
// of an escape pair or of a surrogate pair; such a character moves whole to the next part.
//
// Plain C++ on purpose: the database's own check of a text's length compiles this very source, so the
// composer, the gateway and the table refuse the same bodies.
class SmsSegments {
public:
    // The most segments one text may take; a longer one is refused before it is sent.
    static constexpr int kMaxSegments = 10;
    // The refusal of a body longer than kMaxSegments, in the words the composer and the server share.
    static constexpr std::string_view kTooLong = "The message is longer than 10 SMS segments.";

    struct Result {
        int count = 0;
        // Septets (GSM) or UTF-16 code units (UCS-2) still free in the last segment before another
        // one starts; 160 for the empty body.
        int remaining = 0;
        bool unicode = false;

        bool operator==(const Result&) const = default;
    };

    SmsSegments() = delete;

    static Result count(std::u16string_view body);
    // The same count of a UTF-8 body (as the database holds text); a byte that starts no valid
    // character counts as one that GSM cannot carry.
    static Result countUtf8(std::string_view body);
    // Every character is in the GSM default alphabet or its extension table. A lone surrogate is not.
    static bool isGsm7(std::u16string_view body);
    // Whether a body fits the limit of kMaxSegments.
    static bool fits(std::u16string_view body) { return count(body).count <= kMaxSegments; }

#ifdef QT_CORE_LIB
    static Result count(QStringView body) { return count(utf16(body)); }
    static bool isGsm7(QStringView body) { return isGsm7(utf16(body)); }
    static bool fits(QStringView body) { return fits(utf16(body)); }

private:
    static std::u16string_view utf16(QStringView body) {
        return {body.utf16(), static_cast<std::size_t>(body.size())};
    }
#endif
};

}  // namespace zelmo
