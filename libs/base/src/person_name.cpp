#include "base/person_name.h"

namespace zelmo {
namespace {

// Calls `visit` with each code point of `text`; a lone surrogate is passed on as it is.
template <typename Visit>
void forEachCodePoint(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
        }
        visit(c);
    }
}

}  // namespace

QString PersonName::tidy(const QString& typed) {
    const QString name = typed.simplified();
    bool lower = false;
    bool upper = false;
    forEachCodePoint(name, [&](char32_t c) {
        lower = lower || QChar::isLower(c);
        upper = upper || QChar::isUpper(c) || QChar::isTitleCase(c);
    });
    if (lower == upper) {
        // Mixed: the user's own capitals. Neither: nothing to case.
        return name;
    }
    QString cased;
    cased.reserve(name.size());
    bool afterLetter = false;
    forEachCodePoint(name, [&](char32_t c) {
        const bool letter = QChar::isLetter(c);
        const char32_t mapped = !letter ? c : afterLetter ? QChar::toLower(c) : QChar::toTitleCase(c);
        cased += QStringView(QChar::fromUcs4(mapped));
        // A combining mark belongs to the letter before it: the next letter still continues the word.
        afterLetter = letter || (afterLetter && QChar::isMark(c));
    });
    return cased;
}

}  // namespace zelmo
