#pragma once

#include "supabase/http_request.h"
#include "supabase/http_response.h"

#include <QCoroTask>

namespace zelmo::supabase {

// Sends one request. Implementations throw NetworkError when no HTTP status came back.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

}  // namespace zelmo::supabase
