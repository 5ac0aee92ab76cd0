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
    // A letter follows at once ("5pm"): the group belongs to a word of the note, unless it completes
    // a valid number ("0107x4").
    bool glued;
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
            ends.push_back({at, digits, at < text.size() && text[at].isLetter()});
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
    // The longest reading wins within the best kind found: a valid number, else one of a possible
    // length, else (for numbers no country knows) the whole run.
    const auto longest = [&](auto accepts) -> const NumberEnd* {
        for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
            if (end->digits.size() >= kMinNumberDigits && end->digits.size() <= kMaxNumberDigits && accepts(*end)) {
                return &*end;
            }
        }
        return nullptr;
    };
    const NumberEnd* chosen = longest([&](const NumberEnd& end) { return Phone::completeness(prefix + end.digits) == Phone::Completeness::valid; });
    if (!chosen) {
        chosen = longest([&](const NumberEnd& end) {
            return !end.glued && Phone::completeness(prefix + end.digits) == Phone::Completeness::possible;
        });
    }
    if (!chosen) {
        chosen = longest([](const NumberEnd& end) { return !end.glued; });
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
