#pragma once

#include "http/http_reply.h"

namespace zelmo::gateway {

// Storage failures: HTTP 400 with the real status as a string in the body, as the hosted service does.
class StorageError {
public:
    static HttpReply reply(const char* statusCode, const char* error, const QString& message, const char* code) {
        return HttpReply::json(400, Json{{"statusCode", statusCode}, {"error", error},
                                         {"message", message.toStdString()}, {"code", code}});
    }
    static HttpReply notFound() { return reply("404", "not_found", QStringLiteral("Object not found"), "NoSuchKey"); }
    static HttpReply denied(const QString& message) { return reply("403", "Unauthorized", message, "AccessDenied"); }
};

}  // namespace zelmo::gateway
