/*
 * Builds auth error replies in one of two JSON shapes, chosen by whether the request names an API
 * version. The two fixed refusals go through the same builder, so they follow the client's shape
 * too.
 */
#include "auth/auth_error.h"

namespace zelmo::gateway {

HttpReply AuthError::reply(const HttpRequest& request, int status, const char* code, const QString& message) {
    const QByteArray version = request.header("x-supabase-api-version");
    // Without a version, code is the number, as in
    // {"code":400,"error_code":"user_banned","msg":...}; with one, code is the text, as in
    // {"code":"user_banned","message":...}.
    HttpReply reply = version.isEmpty()
                          ? HttpReply::json(status, Json{{"code", status}, {"error_code", code},
                                                         {"msg", message.toStdString()}})
                          : HttpReply::json(status, Json{{"code", code}, {"message", message.toStdString()}});
    if (!version.isEmpty()) {
        reply.with("X-Supabase-Api-Version", version);
    }
    // Set for both shapes, so a client can read the text code without knowing which body it got.
    reply.with("x-sb-error-code", code);
    return reply;
}

HttpReply AuthError::deactivated(const HttpRequest& request) {
    return reply(request, 400, "user_banned", QStringLiteral("This account has been deactivated. Contact a super admin."));
}

HttpReply AuthError::tooManySignIns(const HttpRequest& request) {
    return reply(request, 429, "over_request_rate_limit", QStringLiteral("Too many sign-in attempts. Request rate limit reached"));
}

}  // namespace zelmo::gateway
