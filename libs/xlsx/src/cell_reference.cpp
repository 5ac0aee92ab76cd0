/*
 * Reads the column out of an A1-style reference by counting its letters in base 26 and checking
 * that digits alone follow.
 */
#include "cell_reference.h"

#include <limits>

namespace zelmo::xlsx {

qint64 CellReference::column(QStringView reference) {
    constexpr qint64 kSaturated = std::numeric_limits<qint64>::max() / 26;
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        int letter;
        if (c >= u'A' && c <= u'Z') {
            letter = c - u'A' + 1;
        } else if (c >= u'a' && c <= u'z') {
            letter = c - u'a' + 1;
        } else {
            break;
        }
        // A is 1 and there is no zero digit, so "AB1" gives 1, then 1 * 26 + 2 = 28, returned as
        // 27.
        column = column >= kSaturated ? kSaturated : column * 26 + letter;
    }
    if (i == 0 || i == reference.size()) {
        return -1;
    }
    for (qsizetype j = i; j < reference.size(); ++j) {
        if (reference[j] < u'0' || reference[j] > u'9') {
            return -1;
        }
    }
    return column - 1;
}

}  // namespace zelmo::xlsx
