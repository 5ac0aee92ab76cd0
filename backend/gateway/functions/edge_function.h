#pragma once

#include "db/identity.h"
#include "http/http_reply.h"
#include "http/http_request.h"

#include <base/json.h>

#include <QCoroTask>
#include <QString>

namespace zelmo::gateway {

// What a server function gets: the raw request, the caller's verified identity and the parsed body.
// The call owns all three, so they stay valid however long the function waits.
struct FunctionCall {
    HttpRequest request;
    Identity identity;
    Json body;
};

// A server function under /functions/v1/<name>. Adding one is a small class registered with the
// FunctionsService.
//
// Functions are coroutines on the gateway's one event loop and may await outside services (the
// provider, mail). The database connection is shared by every request and blocks while a statement
// runs, so a Transaction must begin and end between two suspension points: do database work in plain
// (non-coroutine) helpers and never keep a Transaction alive across a co_await. Write nothing until
// the outside call that the write depends on has succeeded.
class EdgeFunction {
public:
    virtual ~EdgeFunction() = default;
    virtual QString name() const = 0;
    // Whether the caller must be a signed-in user (not just the project key).
    virtual bool requiresUser() const = 0;
    // Whether the caller's token is checked first. Functions that answer with false prove the caller
    // some other way (webhooks check a signature), are reachable without the project key, and get
    // the body as parsed (null when it is not JSON) to check after the caller.
    virtual bool verifiesJwt() const { return true; }
    // Whether its calls take turns on lanes of their own instead of those every other function shares
    // (see FunctionsService): for a call that must never wait behind others' slow ones.
    virtual bool hasOwnLanes() const { return false; }
    virtual QCoro::Task<HttpReply> invoke(FunctionCall call) = 0;

    // Failures are {"error": <text shown to people>, "code": <machine code>}.
    static HttpReply error(int status, const char* code, const QString& message) {
        return HttpReply::json(status, Json{{"error", message.toStdString()}, {"code", code}});
    }
};

}  // namespace zelmo::gateway
