#pragma once

#include <QChar>

namespace zelmo::paste_text {

// Character classes of the paste format. Only the ASCII digits are digits, and word characters are
// the ASCII letters, digits and "_" (what a word boundary separates), whatever other scripts hold.
inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isLowerLetter(QChar c) { return c >= u'a' && c <= u'z'; }
inline bool isLetter(QChar c) { return isLowerLetter(c) || (c >= u'A' && c <= u'Z'); }
inline bool isWordChar(QChar c) { return isLetter(c) || isDigit(c) || c == u'_'; }
inline bool isSpace(QChar c) { return c.isSpace(); }
// Characters no value runs across (they end a line for the format's "rest of the line").
inline bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }

}  // namespace zelmo::paste_text
