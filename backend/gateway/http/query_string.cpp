/*
 * Turns a raw query into decoded pairs in the order sent, repeated keys included.
 */
#include "http/query_string.h"

namespace zelmo::gateway {

QString QueryString::decodeComponent(QByteArray part) {
    // Must come before percent-decoding: "a%2Bb" then keeps its plus, while "a+b" becomes "a b".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

QList<QPair<QString, QString>> QueryString::decode(const QByteArray& raw) {
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& piece : raw.split('&')) {
        if (piece.isEmpty()) {
            continue;
        }
        const qsizetype eq = piece.indexOf('=');
        // "a" gives an empty value, "a=b=c" the value "b=c".
        const QByteArray key = eq < 0 ? piece : piece.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        pairs.append({decodeComponent(key), decodeComponent(value)});
    }
    return pairs;
}

}  // namespace zelmo::gateway
