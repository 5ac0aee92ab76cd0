#include "number_format.h"

#include <algorithm>

namespace zelmo::xlsx {

NumberFormat::Kind NumberFormat::ofBuiltIn(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
        // 27-36 and 50-58 are the East Asian locales' date formats.
        return Kind::Date;
    }
    if ((id >= 18 && id <= 21) || id == 45 || id == 47) {
        return Kind::Time;
    }
    if (id == 22) {
        return Kind::DateTime;
    }
    if (id == 46) {
        return Kind::Elapsed;
    }
    return Kind::Number;
}

NumberFormat::Kind NumberFormat::ofCode(QStringView code) {
    bool year = false;
    bool day = false;
    bool hour = false;
    bool second = false;
    bool m = false;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = QChar::toLower(code[i].unicode());
        switch (c) {
        case u';':
            i = code.size();
            break;
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i;  // the next character is literal (or a padding width / fill character)
            break;
        case u'[': {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            // [h], [mm], [ss]: elapsed units. Colours ([Magenta]), conditions and locales are not.
            const char16_t unit = inside.isEmpty() ? 0 : QChar::toLower(inside[0].unicode());
            elapsed = elapsed || ((unit == u'h' || unit == u'm' || unit == u's') &&
                                  std::all_of(inside.begin(), inside.end(),
                                              [unit](QChar ch) { return QChar::toLower(ch.unicode()) == unit; }));
            i = close < 0 ? code.size() : close;
            break;
        }
        case u'a':
            // AM/PM and A/P markers: their letters are not format codes.
            if (code.mid(i).startsWith(u"am/pm", Qt::CaseInsensitive)) {
                i += 4;
                hour = true;
            } else if (code.mid(i).startsWith(u"a/p", Qt::CaseInsensitive)) {
                i += 2;
                hour = true;
            }
            break;
        case u'y':
            year = true;
            break;
        case u'd':
            day = true;
            break;
        case u'h':
            hour = true;
            break;
        case u's':
            second = true;
            break;
        case u'm':
            m = true;
            break;
        default:
            break;
        }
    }
    if (elapsed) {
        return Kind::Elapsed;
    }
    // "m" is minutes next to hours or seconds and months otherwise; a format with both a date part
    // and a time part is a date-time whatever its m's are.
    const bool time = hour || second;
    const bool date = year || day || (m && !time);
    if (date && time) {
        return Kind::DateTime;
    }
    if (date) {
        return Kind::Date;
    }
    return time ? Kind::Time : Kind::Number;
}

}  // namespace zelmo::xlsx
