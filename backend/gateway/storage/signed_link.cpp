/*
 * Signs a token with the object's plain key and expiry and appends it to the percent-encoded path.
 */
#include "storage/signed_link.h"

#include "auth/jwt.h"

#include <QStringList>
#include <QUrl>

namespace zelmo::gateway {

QString SignedLink::encoded(const ObjectPath& object) {
    QStringList segments;
    // Encoding the whole name at once would turn its slashes into %2F.
    for (const QString& segment : object.name.split(QLatin1Char('/'))) {
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return object.bucket + QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

QString SignedLink::path(const RequestAuthenticator& authenticator, const ObjectPath& object, qint64 expiresInSeconds) {
    const qint64 now = authenticator.nowSeconds();
    const QByteArray token = Jwt::sign(Json{{"url", object.key().toStdString()}, {"iat", now}, {"exp", now + expiresInSeconds}},
                                       authenticator.keys().signingKey());
    // One arg() call fills both markers together, so a "%20" in the encoded path is not mistaken
    // for a marker.
    return QStringLiteral("/object/sign/%1?token=%2").arg(encoded(object), QString::fromLatin1(token));
}

}  // namespace zelmo::gateway
