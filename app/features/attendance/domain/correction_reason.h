#pragma once

#include <QString>

namespace zelmo {

// A correction's reason as the backend keeps it: without the white space and the characters that take
// no room on screen around it (zero-width spaces and joiners, direction marks, byte-order marks,
// fillers). Empty when nothing a person can read is left, which the backend refuses as no reason.
class CorrectionReason {
public:
    CorrectionReason() = delete;

    static QString visible(const QString& text);
    static bool isInvisible(char32_t c);
};

}  // namespace zelmo
