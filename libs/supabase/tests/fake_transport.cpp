/*
 * Replaces the network in tests and supplies the canned data around it. A sent request is logged,
 * optionally held on the clock, and then answered by the handler. Tests later search that log by
 * path and read headers or the query from what they find.
 */
#include "fake_transport.h"

#include "supabase/errors.h"
#include "supabase/memory_session_store.h"

namespace zelmo::supabase::test {

QCoro::Task<HttpResponse> FakeTransport::send(HttpRequest request) {
    // Logged before the wait, so a test can already see a request that is still in flight.
    requests.push_back(request);
    if (clock && latency.count() > 0) {
        co_await clock->sleep(latency);
    }
    // Checked after the wait, so replacing or clearing the handler meanwhile also affects requests
    // in flight.
    if (!handler) {
        throw NetworkError(QStringLiteral("no handler"));
    }
    co_return handler(request);
}

SentRequests FakeTransport::sentTo(const QString& pathSuffix) const {
    std::vector<HttpRequest> matching;
    for (const HttpRequest& request : requests) {
        if (request.url.path().endsWith(pathSuffix)) {
            matching.push_back(request);
        }
    }
    return SentRequests(std::move(matching));
}

HttpResponse jsonReply(int status, const Json& body, HttpHeaders headers) {
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json; charset=utf-8"));
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

QByteArray headerOf(const HttpRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    // A missing header and one with an empty value look the same to the caller.
    return {};
}

QString decodedQuery(const HttpRequest& request) {
    // Full decoding turns %2B into a plus sign, so a test that cares about raw plus signs must
    // look at the encoded URL instead.
    return request.url.query(QUrl::FullyDecoded);
}

std::shared_ptr<SessionStore> storedSession(const QString& userId, const Clock& clock) {
    const Json session{{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                       {"expires_at", clock.now().toSecsSinceEpoch() + 3600}, {"refresh_token", "refresh"},
                       {"user", {{"id", userId.toStdString()}}}};
    return std::make_shared<MemorySessionStore>(QByteArray::fromStdString(session.dump()));
}

}  // namespace zelmo::supabase::test
