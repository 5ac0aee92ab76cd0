#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_http_server.h"
#include "telephony_sim/provider/provider_request_record.h"
#include "telephony_sim/provider/provider_route_table.h"
#include "telephony_sim/provider/scripted_failures.h"
#include "telephony_sim/provider/secret_folder.h"
#include "telephony_sim/provider/token_book.h"
#include "telephony_sim/provider/webhook_dispatcher.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace zelmo::telsim {

// The provider's HTTP API ("https://api.telnyx.com/v2/…" in production), on a loopback port:
// - every request needs "Authorization: Bearer <TELNYX_API_KEY>" (read from the secrets folder at
//   each request); otherwise 401;
// - answers and errors in the provider's v2 JSON shapes (ProviderResponse);
// - the account's state persists in the state folder (ProviderAccount);
// - events go to the gateway's webhook functions, signed (WebhookDispatcher);
// - scripted failures: the next n requests to a path get a status, after an optional delay
//   (ScriptedFailures), also settable over HTTP for tests in another process.
// Features add their operations with addEndpoint(); an endpoint that serves files behind signed
// links (ProviderEndpoint::needsKey) is reached without the key. Built in, for tests and tools:
//   GET   /provider/state     the account, the requests received (but those to /provider/…), the
//                             webhook attempts and the minted tokens, with keys and tokens masked
//   PATCH /provider/account   merges the body (an object) into the account's state
//   POST  /provider/failures  {"path", "count" (default 1), "status", "detail", "delay_ms", "apply_late",
//                             "drop" (all optional): see ScriptedFailures
//   POST  /provider/events    {"channel": "voice"|"sms", "event_type", "payload"}: sends one event to
//                             the gateway; answers its id at once
//   GET   /v2/balance         the account's balance
//   POST  /v2/telephony_credentials/:id/token   a login token for one of the account's credentials
//                             (TokenBook); the signalling server takes it until it expires
//   GET   /v2/available_phone_numbers, POST /v2/number_orders, GET /v2/phone_numbers,
//   DELETE /v2/phone_numbers/:id   the numbers for sale and the account's own (NumberRecords)
//   GET   /v2/credential_connections/:id, /v2/messaging_profiles/:id, /v2/outbound_voice_profiles/:id
//   GET   /portal             the customer portal's billing page, without the key
class ProviderApi {
public:
    struct Options {
        QString stateDir;    // empty: the account lives in memory only
        QString secretsDir;  // holds TELNYX_API_KEY and TELNYX_WEBHOOK_KEY
        qint64 maxBodyBytes = 1024 * 1024;
    };

    using Record = ProviderRequestRecord;

    ProviderApi(Options options, Clock& clock);
    ~ProviderApi();

    // Loads the account's saved state; false (with `error`) when it cannot be used.
    bool load(QString* error);
    // The bound port, or 0 when listening failed.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return m_port; }

    void addEndpoint(std::unique_ptr<ProviderEndpoint> endpoint) { m_routes.add(std::move(endpoint)); }

    ProviderAccount& account() { return m_account; }
    const ProviderAccount& account() const { return m_account; }
    WebhookDispatcher& webhooks() { return m_webhooks; }
    ScriptedFailures& failures() { return m_failures; }
    TokenBook& tokens() { return m_tokens; }
    const std::vector<Record>& records() const { return m_records; }
    // Forgets the requests received and the scripts not yet used; the account stays as it is.
    void reset();
    // What GET /provider/state answers (inside "data").
    Json stateJson() const;
    // One request as the state lists it (key masked, with the answer), and one webhook attempt (the
    // event's payload and what the gateway answered).
    static Json recordJson(const Record& record);
    static Json attemptJson(const WebhookDispatcher::Attempt& attempt);

private:
    QCoro::Task<ProviderResponse> handle(ProviderRequest request);
    QCoro::Task<ProviderResponse> route(ProviderRequest request);
    QCoro::Task<ProviderResponse> dispatch(ProviderRequest request, ProviderRouteTable::Match match);
    bool authorized(const ProviderRequest& request) const;

    Clock& m_clock;
    SecretFolder m_secrets;
    ProviderAccount m_account;
    TokenBook m_tokens;
    ScriptedFailures m_failures;
    WebhookDispatcher m_webhooks;
    ProviderRouteTable m_routes;
    ProviderHttpServer m_http;
    quint16 m_port = 0;
    std::vector<Record> m_records;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::telsim
