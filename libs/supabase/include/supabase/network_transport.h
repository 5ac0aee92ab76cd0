#pragma once

#include "supabase/http_transport.h"

#include "base/clock.h"

#include <QNetworkAccessManager>

#include <chrono>

namespace zelmo::supabase {

// HttpTransport over QNetworkAccessManager. Certificates are always verified (nothing here ever
// ignores an SSL error); a request with no answer within `timeout` is aborted and reported as a
// NetworkError.
class NetworkTransport final : public HttpTransport {
public:
    explicit NetworkTransport(Clock& clock, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_manager;
};

}  // namespace zelmo::supabase
