#pragma once

#include "http/http_reply.h"
#include "http/http_request.h"

#include <QCoroTask>

namespace zelmo::gateway {

// A service whose answers may wait on something outside the gateway (/functions/v1). The server
// answers when the task completes and serves other requests meanwhile.
class AsyncHttpService {
public:
    virtual ~AsyncHttpService() = default;
    virtual QCoro::Task<HttpReply> handle(HttpRequest request) = 0;
};

}  // namespace zelmo::gateway
