#pragma once

#include "functions/edge_function.h"
#include "http/http_service.h"
#include "http/request_authenticator.h"

#include <map>
#include <memory>

namespace zelmo::gateway {

// /functions/v1/<name>: verifies the caller's token, parses the JSON body and runs the function.
class FunctionsService final : public HttpService {
public:
    explicit FunctionsService(const RequestAuthenticator& authenticator) : m_authenticator(authenticator) {}

    void add(std::unique_ptr<EdgeFunction> function);
    HttpReply handle(const HttpRequest& request) override;

private:
    const RequestAuthenticator& m_authenticator;
    std::map<QString, std::unique_ptr<EdgeFunction>> m_functions;
};

}  // namespace zelmo::gateway
