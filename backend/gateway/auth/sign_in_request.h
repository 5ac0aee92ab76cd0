#pragma once

#include "http/http_reply.h"
#include "http/http_request.h"

#include <QString>

#include <variant>

namespace zelmo::gateway {

// The e-mail and password of a password grant, read and checked before anything is kept of them: a
// body or field past its length is refused here, so no queue, counter or log ever holds a huge one.
struct SignInRequest {
    // The longest address a mail system carries (RFC 5321: a path of 256 octets, brackets included).
    static constexpr int kMaxEmailLength = 254;
    // Far past any passphrase a person types or a manager generates. The hash reads the first 72 bytes
    // only, so a longer one signs in as before; a password may be set no longer than this either.
    static constexpr int kMaxPasswordLength = 1024;
    // A body holding both at their longest, each character escaped, with room to spare: a larger one is
    // refused before it is parsed.
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024;

    QString email;  // trimmed and lower-cased: the account's key
    QString password;

    // The fields of `request`'s JSON body, or the refusal to answer with (400, paced).
    static std::variant<SignInRequest, HttpReply> read(const HttpRequest& request);
    // Whether `request` is a password grant (POST /token?grant_type=password below the auth prefix).
    static bool isPasswordGrant(const HttpRequest& request);
};

}  // namespace zelmo::gateway
