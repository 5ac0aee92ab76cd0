#pragma once

#include "http/http_request.h"
#include "http/request_authenticator.h"
#include "storage/object_path.h"

#include <QString>

namespace zelmo::gateway {

// Short-lived download links to stored audio, on the origin the caller reached the gateway by (its
// Host header when that is a plain host and port, else the gateway's own origin), so a player on the
// same machine or another one follows it as given.
class AudioLink {
public:
    static constexpr qint64 kLifetimeSeconds = 300;

    AudioLink(const RequestAuthenticator& authenticator, QString gatewayOrigin)
        : m_authenticator(authenticator), m_gatewayOrigin(std::move(gatewayOrigin)) {}

    QString url(const HttpRequest& request, const ObjectPath& object) const;

private:
    const RequestAuthenticator& m_authenticator;
    QString m_gatewayOrigin;
};

}  // namespace zelmo::gateway
