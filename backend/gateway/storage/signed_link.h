#pragma once

#include "http/request_authenticator.h"
#include "storage/object_path.h"

#include <QString>

namespace zelmo::gateway {

// A time-limited download link for one object: "/object/sign/<bucket>/<name>?token=<jwt>" below the
// storage prefix. The token names the object and expires; whoever holds the link may download it.
class SignedLink {
public:
    // One week: the longest a link may live.
    static constexpr qint64 kLongestLifetimeSeconds = 7 * 24 * 60 * 60;

    static QString path(const RequestAuthenticator& authenticator, const ObjectPath& object, qint64 expiresInSeconds);
    // "<bucket>/<name>" with every name segment percent-encoded.
    static QString encoded(const ObjectPath& object);
};

}  // namespace zelmo::gateway
