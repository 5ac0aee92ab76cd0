#include "records/audio_link.h"

#include "storage/signed_link.h"

#include <QRegularExpression>

namespace zelmo::gateway {

QString AudioLink::url(const HttpRequest& request, const ObjectPath& object) const {
    // The Host header is the caller's text: only a host name or address with an optional port may
    // shape the link.
    static const QRegularExpression plainHost(QStringLiteral("^([A-Za-z0-9.-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host"));
    const QString origin = plainHost.match(host).hasMatch() ? QStringLiteral("http://") + host : m_gatewayOrigin;
    return origin + QStringLiteral("/storage/v1") + SignedLink::path(m_authenticator, object, kLifetimeSeconds);
}

}  // namespace zelmo::gateway
