#pragma once

#include <QStringView>

namespace zelmo {

// How many SMS segments a body bills as, counted the way carriers bill them.
//
// A body made only of the GSM 03.38 default alphabet and its extension table goes out in 7-bit
// septets: 160 in a single message, 153 in each part of a long one (the rest is the part header). An
// extension character (^ { } \ [ ] ~ | €) is sent as an escape and the character, so it costs two
// septets. Any other character sends the whole body as UCS-2: 70 code units alone, 67 per part, a
// character outside the Basic Multilingual Plane taking two. A part never ends between the two halves
// of an escape pair or of a surrogate pair; such a character moves whole to the next part.
class SmsSegments {
public:
    struct Result {
        int count = 0;
        // Septets (GSM) or UTF-16 code units (UCS-2) still free in the last segment before another
        // one starts; 160 for the empty body.
        int remaining = 0;
        bool unicode = false;

        bool operator==(const Result&) const = default;
    };

    SmsSegments() = delete;

    static Result count(QStringView body);
    // Every character is in the GSM default alphabet or its extension table. A lone surrogate is not.
    static bool isGsm7(QStringView body);
};

}  // namespace zelmo
