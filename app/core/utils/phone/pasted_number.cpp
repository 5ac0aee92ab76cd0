#include "core/utils/phone/pasted_number.h"

#include "core/utils/phone/phone.h"

#include <vector>

namespace zelmo {
namespace {

constexpr qsizetype kMinNumberDigits = 5;
// Fifteen digits of an international number and an exit code before them; a run of digits beyond this
// is no phone number, and reading stops there.
constexpr qsizetype kMaxNumberDigits = 18;

bool isNumberDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNumberGroupMark(QChar c) { return c.isSpace() || QStringView(u"().-/").contains(c); }
bool isNoteLeadMark(QChar c) { return c.isSpace() || QStringView(u"/-,;:|").contains(c); }

// Where the number could end: after one of its groups of digits.
struct NumberEnd {
    qsizetype at;
    QString digits;
};

std::vector<NumberEnd> numberEndsOf(QStringView text, qsizetype from) {
    std::vector<NumberEnd> ends;
    QString digits;
    qsizetype at = from;
    while (at < text.size() && digits.size() <= kMaxNumberDigits) {
        if (isNumberDigit(text[at])) {
            while (at < text.size() && isNumberDigit(text[at])) {
                digits.append(text[at++]);
            }
            ends.push_back({at, digits});
        } else if (isNumberGroupMark(text[at])) {
            ++at;
        } else {
            break;
        }
    }
    return ends;
}

}  // namespace

std::optional<PastedNumber> PastedNumber::read(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || !(trimmed[0] == u'+' || trimmed[0] == u'(' || isNumberDigit(trimmed[0]))) {
        return std::nullopt;
    }
    const bool international = trimmed[0] == u'+';
    const QString prefix = international ? QStringLiteral("+") : QString();
    const std::vector<NumberEnd> ends = numberEndsOf(trimmed, international ? 1 : 0);
    // The longest reading that is a valid number wins; digits that make no valid number make no
    // number at all (the field then shows the text and says why).
    const NumberEnd* chosen = nullptr;
    for (auto end = ends.rbegin(); end != ends.rend() && !chosen; ++end) {
        if (end->digits.size() >= kMinNumberDigits && end->digits.size() <= kMaxNumberDigits &&
            Phone::isDialable(prefix + end->digits)) {
            chosen = &*end;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    qsizetype noteAt = chosen->at;
    while (noteAt < trimmed.size() && isNoteLeadMark(trimmed[noteAt])) {
        ++noteAt;
    }
    const QStringView note = trimmed.mid(noteAt);
    return PastedNumber{trimmed.left(chosen->at).toString(), note.isEmpty() ? std::nullopt : std::optional(note.toString())};
}

}  // namespace zelmo
