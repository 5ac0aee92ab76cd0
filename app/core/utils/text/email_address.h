#pragma once

#include <QRegularExpression>
#include <QString>

namespace zelmo {

// Whether trimmed text reads as an e-mail address: something, "@", something with a dot, and no
// spaces. The server checks a contact's address with the same pattern.
inline bool looksLikeEmailAddress(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return shape.match(text.trimmed()).hasMatch();
}

}  // namespace zelmo
