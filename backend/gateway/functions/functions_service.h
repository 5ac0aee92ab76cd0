#pragma once

#include "functions/edge_function.h"
#include "http/async_http_service.h"
#include "http/caller_lanes.h"
#include "http/request_authenticator.h"

#include <QStringList>

#include <map>
#include <memory>

namespace zelmo::gateway {

// /functions/v1/<name>: verifies the caller's token (unless the function proves its caller another
// way), parses the JSON body and awaits the function. Functions wait on the provider and on mail, so
// the calls running at once are shared out among callers (CallerLanes): every function takes turns on
// the same lanes, except one that has lanes of its own (EdgeFunction::hasOwnLanes).
class FunctionsService final : public AsyncHttpService {
public:
    explicit FunctionsService(const RequestAuthenticator& authenticator, const CallerLanes::Limits& lanes = {})
        : m_authenticator(authenticator), m_laneLimits(lanes), m_lanes(lanes) {}

    void add(std::unique_ptr<EdgeFunction> function);
    QCoro::Task<HttpReply> handle(HttpRequest request) override;
    // Paths below the service prefix ("/name") of the functions that check no token.
    QStringList pathsWithoutToken() const;

private:
    struct Registered {
        std::unique_ptr<EdgeFunction> function;
        std::unique_ptr<CallerLanes> ownLanes;
    };

    const RequestAuthenticator& m_authenticator;
    const CallerLanes::Limits m_laneLimits;
    CallerLanes m_lanes;
    std::map<QString, Registered> m_functions;
};

}  // namespace zelmo::gateway
