/*
 * Sends the requests of one project: it adds the key and client headers, chooses a bearer token
 * and passes the request to the transport. A reply that the caller's check takes for a rejected
 * user token is sent again once, if the token source could recover.
 */
#include "supabase/request_executor.h"

namespace zelmo::supabase {

RequestExecutor::RequestExecutor(std::shared_ptr<HttpTransport> transport, QUrl projectUrl, QString projectKey)
    : m_transport(std::move(transport)), m_projectUrl(std::move(projectUrl)), m_projectKey(std::move(projectKey)) {}

bool RequestExecutor::projectKeyIsJwt() const {
    // Tests the form only: a JWT has three parts joined by two dots, and its encoded JSON header
    // begins with these letters.
    return m_projectKey.startsWith(QLatin1String("eyJ")) && m_projectKey.count(QLatin1Char('.')) == 2;
}

QUrl RequestExecutor::url(const QString& path, const QueryParams& query) const {
    // Joined in encoded form, so that escapes already present in path and query are not encoded
    // twice.
    QByteArray text = m_projectUrl.toEncoded(QUrl::StripTrailingSlash) + path.toUtf8();
    if (!query.isEmpty()) {
        text += '?' + encodeQuery(query).toLatin1();
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QCoro::Task<std::optional<QString>> RequestExecutor::bearerToken(Bearer bearer, bool& isUserToken) const {
    isUserToken = false;
    // Explicit leaves the Authorization header as the caller set it. Session falls back to the
    // project key when there is no user token, and isUserToken stays false then, which rules out a
    // retry.
    if (bearer == Bearer::Explicit) {
        co_return std::nullopt;
    }
    if (bearer == Bearer::Session && m_tokens) {
        if (std::optional<QString> token = co_await m_tokens->accessToken()) {
            isUserToken = true;
            co_return token;
        }
    }
    if (projectKeyIsJwt()) {
        co_return m_projectKey;
    }
    co_return std::nullopt;
}

QCoro::Task<HttpResponse> RequestExecutor::send(HttpRequest request, Bearer bearer, RetryCheck retryAfterRefresh) {
    request.setHeader("apikey", m_projectKey.toUtf8());
    request.setHeader("X-Client-Info", "zelmo-supabase/1.0");
    for (int attempt = 0;; ++attempt) {
        bool isUserToken = false;
        const std::optional<QString> token = co_await bearerToken(bearer, isUserToken);
        // Each attempt needs its own copy, because the transport takes the request and the token
        // may have changed.
        HttpRequest wire = request;
        if (token) {
            wire.setHeader("Authorization", "Bearer " + token->toUtf8());
        }
        HttpResponse response = co_await m_transport->send(std::move(wire));
        if (attempt == 0 && isUserToken && retryAfterRefresh && retryAfterRefresh(response) &&
            co_await m_tokens->recoverFromRejectedToken(*token)) {
            continue;
        }
        co_return response;
    }
}

}  // namespace zelmo::supabase
