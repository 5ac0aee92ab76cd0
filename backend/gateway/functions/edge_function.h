#pragma once

#include "db/identity.h"
#include "http/http_reply.h"
#include "http/http_request.h"

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// What a server function gets: the raw request, the caller's verified identity and the parsed body.
struct FunctionCall {
    const HttpRequest& request;
    const Identity& identity;
    const Json& body;
};

// A server function under /functions/v1/<name>. Adding one is a small class registered with the
// FunctionsService.
class EdgeFunction {
public:
    virtual ~EdgeFunction() = default;
    virtual QString name() const = 0;
    // Whether the caller must be a signed-in user (not just the project key).
    virtual bool requiresUser() const = 0;
    virtual HttpReply invoke(const FunctionCall& call) = 0;

    // Failures are {"error": <text shown to people>, "code": <machine code>}.
    static HttpReply error(int status, const char* code, const QString& message) {
        return HttpReply::json(status, Json{{"error", message.toStdString()}, {"code", code}});
    }
};

}  // namespace zelmo::gateway
