#pragma once

#include "supabase/access_token_source.h"
#include "supabase/http_transport.h"
#include "supabase/url_query.h"

#include <functional>
#include <memory>

namespace zelmo::supabase {

// The one place requests to the backend are made: REST, auth, storage and functions all go through
// here. It adds the project key and the caller's bearer token and, when asked, retries once with a
// fresh token after the server rejected the old one.
class RequestExecutor {
public:
    enum class Bearer {
        // The user's access token; without a session the project key when it is a legacy JWT, else none.
        Session,
        // The project key when it is a legacy JWT, else none (auth token endpoints).
        ProjectKey,
        // The caller has set Authorization itself.
        Explicit,
    };
    using RetryCheck = std::function<bool(const HttpResponse&)>;

    RequestExecutor(std::shared_ptr<HttpTransport> transport, QUrl projectUrl, QString projectKey);

    void setTokenSource(AccessTokenSource* tokens) { m_tokens = tokens; }

    // projectUrl + path (already encoded) + encoded query.
    QUrl url(const QString& path, const QueryParams& query = {}) const;
    const QUrl& projectUrl() const { return m_projectUrl; }
    const QString& projectKey() const { return m_projectKey; }
    bool projectKeyIsJwt() const;

    // Throws NetworkError when no reply came; any HTTP status is returned. When `retryAfterRefresh`
    // approves a reply sent with the user's token, the token is recovered and the request sent again once.
    QCoro::Task<HttpResponse> send(HttpRequest request, Bearer bearer = Bearer::Session,
                                   RetryCheck retryAfterRefresh = {});

private:
    QCoro::Task<std::optional<QString>> bearerToken(Bearer bearer, bool& isUserToken) const;

    std::shared_ptr<HttpTransport> m_transport;
    QUrl m_projectUrl;
    QString m_projectKey;
    AccessTokenSource* m_tokens = nullptr;
};

}  // namespace zelmo::supabase
