/*
 * Trims invisible characters from both ends of a text, testing each one against Qt's character
 * classes and a fixed list of ranges.
 */
#include "features/attendance/domain/correction_reason.h"

#include <QChar>
#include <QStringView>

#include <array>
#include <utility>

namespace zelmo {
namespace {

// The same list as the backend's internal.visible_text.
constexpr std::array<std::pair<char32_t, char32_t>, 15> kInvisible = {{
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},
}};

}  // namespace

bool CorrectionReason::isInvisible(char32_t c) {
    if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control) {
        return true;
    }
    for (const auto& [first, last] : kInvisible) {
        if (c >= first && c <= last) {
            return true;
        }
    }
    return false;
}

QString CorrectionReason::visible(const QString& text) {
    // Whole code points are compared, so a character that takes two UTF-16 units is never cut in
    // half.
    const QList<uint> points = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    // If nothing visible is left, `first` reaches `last` and the result is empty. Invisible
    // characters between visible ones stay: " a b " becomes "a b".
    while (first < last && isInvisible(points[first])) {
        ++first;
    }
    while (last > first && isInvisible(points[last - 1])) {
        --last;
    }
    const QList<uint> kept = points.mid(first, last - first);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

}  // namespace zelmo
