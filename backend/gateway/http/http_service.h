#pragma once

#include "http/http_reply.h"
#include "http/http_request.h"

namespace zelmo::gateway {

// One of the gateway's services (/auth/v1, /rest/v1, ...), answering requests below its prefix.
class HttpService {
public:
    virtual ~HttpService() = default;
    virtual HttpReply handle(const HttpRequest& request) = 0;
};

}  // namespace zelmo::gateway
