/*
 * Judges a passcode in two steps, first its length and characters, then how easily it is guessed,
 * and returns the message for the first step that fails. The second step relies on the first
 * having ruled out empty text.
 */
#include "passcode/passcode_rules.h"

#include <QSet>

namespace zelmo {
namespace {

// Compares code units with plain ranges, because Qt's own letter and digit tests would also accept
// other scripts.
bool asciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Six-digit codes people pick first: straight runs up and down, and short repeated, doubled or
// mirrored patterns. (One digit repeated is caught by the repetition rule.)
const QSet<QString>& commonSequences() {
    // Built once, on first use. The whole passcode is looked up, so only one of exactly six
    // characters can match.
    static const QSet<QString> sequences = {
        QStringLiteral("012345"), QStringLiteral("123456"), QStringLiteral("234567"), QStringLiteral("345678"),
        QStringLiteral("456789"), QStringLiteral("567890"), QStringLiteral("098765"), QStringLiteral("987654"),
        QStringLiteral("876543"), QStringLiteral("765432"), QStringLiteral("654321"), QStringLiteral("543210"),
        QStringLiteral("121212"), QStringLiteral("123123"), QStringLiteral("112233"), QStringLiteral("123321"),
        QStringLiteral("111222"), QStringLiteral("101010"), QStringLiteral("010101"), QStringLiteral("696969"),
        QStringLiteral("112211"), QStringLiteral("121121"), QStringLiteral("131313"), QStringLiteral("202020"),
        QStringLiteral("321321"), QStringLiteral("456456"), QStringLiteral("789789"), QStringLiteral("159753"),
        QStringLiteral("147258"), QStringLiteral("147852"), QStringLiteral("258369"), QStringLiteral("000111"),
    };
    return sequences;
}

}  // namespace

std::optional<QString> PasscodeRules::refusal(const QString& passcode) {
    if (passcode.size() < 6 || passcode.size() > 12 || !std::all_of(passcode.begin(), passcode.end(), asciiLetterOrDigit)) {
        return QStringLiteral("Use 6 to 12 letters or digits.");
    }
    // Taking the first character needs a non-empty text, which the length check above ensures. For
    // "aaaaaa" the count is 6, equal to the size; "aaaaab" gives 5 and passes this test.
    const bool oneCharacter = passcode.count(passcode.front()) == passcode.size();
    if (oneCharacter || commonSequences().contains(passcode)) {
        return QStringLiteral("That is too easy to guess.");
    }
    return std::nullopt;
}

}  // namespace zelmo
