#pragma once

#include "http/http_reply.h"
#include "http/http_request.h"

#include <QString>

namespace zelmo::gateway {

// Auth error bodies: the current shape when the client names an API version, the older one otherwise.
class AuthError {
public:
    static HttpReply reply(const HttpRequest& request, int status, const char* code, const QString& message);
    // The refusal of a grant to a deactivated account.
    static HttpReply deactivated(const HttpRequest& request);
    // The refusal of a sign-in that has to wait (429, paced).
    static HttpReply tooManySignIns(const HttpRequest& request);
};

}  // namespace zelmo::gateway
