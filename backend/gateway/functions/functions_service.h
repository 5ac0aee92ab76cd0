#pragma once

#include "functions/edge_function.h"
#include "http/async_http_service.h"
#include "http/request_authenticator.h"

#include <QStringList>

#include <map>
#include <memory>

namespace zelmo::gateway {

// /functions/v1/<name>: verifies the caller's token (unless the function proves its caller another
// way), parses the JSON body and awaits the function.
class FunctionsService final : public AsyncHttpService {
public:
    explicit FunctionsService(const RequestAuthenticator& authenticator) : m_authenticator(authenticator) {}

    void add(std::unique_ptr<EdgeFunction> function);
    QCoro::Task<HttpReply> handle(HttpRequest request) override;
    // Paths below the service prefix ("/name") of the functions that check no token.
    QStringList pathsWithoutToken() const;

private:
    const RequestAuthenticator& m_authenticator;
    std::map<QString, std::unique_ptr<EdgeFunction>> m_functions;
};

}  // namespace zelmo::gateway
