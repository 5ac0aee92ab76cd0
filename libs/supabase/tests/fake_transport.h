#pragma once

#include "sent_requests.h"
#include "supabase/http_transport.h"
#include "supabase/session_store.h"

#include "base/clock.h"
#include "base/json.h"


#include <functional>
#include <memory>
#include <vector>

namespace zelmo::supabase::test {

// Answers requests from a handler and records them. With a clock and a latency set, each answer waits
// for that long on the clock, so tests can hold requests in flight.
class FakeTransport final : public HttpTransport {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit FakeTransport(Handler handler = {}) : handler(std::move(handler)) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // Requests whose path ends with `suffix`.
    SentRequests sentTo(const QString& pathSuffix) const;

    Handler handler;
    std::vector<HttpRequest> requests;
    Clock* clock = nullptr;
    std::chrono::milliseconds latency{0};
};

HttpResponse jsonReply(int status, const Json& body, HttpHeaders headers = {});
QByteArray headerOf(const HttpRequest& request, const QByteArray& name);
// The request's query, decoded.
QString decodedQuery(const HttpRequest& request);
// A store holding a session of `userId` that stays valid for an hour from the clock's now.
std::shared_ptr<SessionStore> storedSession(const QString& userId, const Clock& clock);

}  // namespace zelmo::supabase::test
