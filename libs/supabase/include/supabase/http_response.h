#pragma once

#include "supabase/http_request.h"

#include <QByteArray>

namespace zelmo::supabase {

// A reply that carried an HTTP status. Transport failures never become a response: they throw NetworkError.
struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }
    // Case-insensitive lookup; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The media type without parameters, lower-cased ("application/json").
    QByteArray mediaType() const;
};

}  // namespace zelmo::supabase
