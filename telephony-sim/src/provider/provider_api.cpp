/*
 * Runs the provider's HTTP API over one shared set of account, tokens, webhooks and scripted
 * failures. A request goes through handle(), which records it with its answer, then route(), which
 * checks the key and plays scripted failures, then dispatch(), which calls the endpoint.
 * stateJson() shows what has gathered from all this. Since the object may be destroyed while a
 * request waits, the coroutines hold a weak pointer to `m_alive` to notice it.
 */
#include "telephony_sim/provider/provider_api.h"

#include "provider/account_patch_endpoint.h"
#include "provider/account_resource_endpoint.h"
#include "provider/available_numbers_endpoint.h"
#include "provider/balance_endpoint.h"
#include "provider/credential_create_endpoint.h"
#include "provider/credential_delete_endpoint.h"
#include "provider/event_send_endpoint.h"
#include "provider/failure_script_endpoint.h"
#include "provider/number_order_endpoint.h"
#include "provider/number_release_endpoint.h"
#include "provider/owned_numbers_endpoint.h"
#include "provider/portal_endpoint.h"
#include "provider/provider_state_endpoint.h"
#include "provider/token_endpoint.h"
#include "telephony_sim/provider/secret_mask.h"

#include <base/constant_time.h>

namespace zelmo::telsim {
namespace {

Json failureJson(const QString& path, const ScriptedFailures::Failure& failure) {
    // A null status means that none was scripted, as for a failure that only delays or drops.
    return Json{{"path", path.toStdString()},
                {"status", failure.status ? Json(*failure.status) : Json(nullptr)},
                {"delay_ms", failure.delay.count()}};
}

// Download links carry their proof in the query.
QString maskedQuery(QUrlQuery query) {
    // `query` is a copy, so the endpoint still gets the real signature from the request. The
    // masked item is added at the end, which may change the order of the items.
    const QString name = QStringLiteral("signature");
    if (query.hasQueryItem(name)) {
        const QString signature = query.queryItemValue(name);
        query.removeAllQueryItems(name);
        query.addQueryItem(name, maskedSecret(signature));
    }
    return query.toString();
}

Json queryItemsJson(const ProviderRequestRecord& record) {
    // Pairs in an array keep the order and repeated names, which an object would lose: a=1&a=2
    // gives [["a","1"],["a","2"]].
    Json items = Json::array();
    for (const auto& [name, value] : record.queryItems) {
        items.push_back(Json::array({name.toStdString(), value.toStdString()}));
    }
    return items;
}

QString maskedAuthorization(const ProviderRequest& request) {
    const auto found = request.headers.find("authorization");
    // An empty text means that the header was not sent.
    return found == request.headers.end() ? QString() : maskedSecret(QString::fromUtf8(found->second));
}

}  // namespace

Json ProviderApi::attemptJson(const WebhookDispatcher::Attempt& attempt) {
    // An answer that is JSON is nested as such; anything else, an empty answer included, is shown
    // as text. Going through QString replaces bytes that are not valid UTF-8, which could not be
    // written out as JSON.
    const Json answer = Json::parse(attempt.answer.begin(), attempt.answer.end(), nullptr, false);
    return Json{{"event_id", attempt.eventId.toStdString()},
                {"event_type", attempt.eventType.toStdString()},
                {"url", attempt.url.toStdString()},
                {"attempt", attempt.attempt},
                {"status", attempt.status},
                {"problem", attempt.problem.toStdString()},
                {"at", attempt.at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"payload", attempt.payload},
                {"answer", answer.is_discarded() ? Json(QString::fromUtf8(attempt.answer).toStdString()) : answer}};
}

Json ProviderApi::recordJson(const Record& record) {
    return Json{{"at", record.at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"method", record.method.toStdString()},
                {"path", record.path.toStdString()},
                {"query", record.query.toStdString()},
                {"query_items", queryItemsJson(record)},
                {"authorization", record.authorization.toStdString()},
                {"key_valid", record.keyValid},
                {"body", record.body},
                {"status", record.status},
                {"response", record.response}};
}

// The endpoints added below get references to this object's members and share them: a number order
// debits the same account that the balance and portal endpoints are given. The members must
// therefore outlive the endpoints' use of them.
ProviderApi::ProviderApi(Options options, Clock& clock)
    : m_clock(clock),
      m_secrets(options.secretsDir),
      m_account(options.stateDir),
      m_tokens(clock),
      m_webhooks(clock, SecretFolder(options.secretsDir)),
      m_http([this](ProviderRequest request) { return handle(std::move(request)); }, options.maxBodyBytes) {
    // This endpoint gets the whole object, where the others get just the parts they work on.
    addEndpoint(std::make_unique<ProviderStateEndpoint>(*this));
    addEndpoint(std::make_unique<AccountPatchEndpoint>(m_account));
    addEndpoint(std::make_unique<FailureScriptEndpoint>(m_failures));
    addEndpoint(std::make_unique<EventSendEndpoint>(m_webhooks));
    addEndpoint(std::make_unique<BalanceEndpoint>(m_account));
    addEndpoint(std::make_unique<TokenEndpoint>(m_account, m_tokens));
    addEndpoint(std::make_unique<AvailableNumbersEndpoint>(m_account));
    addEndpoint(std::make_unique<NumberOrderEndpoint>(m_account, m_clock));
    addEndpoint(std::make_unique<OwnedNumbersEndpoint>(m_account));
    addEndpoint(std::make_unique<NumberReleaseEndpoint>(m_account));
    using Resource = AccountResourceEndpoint::Kind;
    // One class serves these three kinds of resource, told apart by `kind`.
    for (const Resource kind : {Resource::credentialConnection, Resource::messagingProfile, Resource::outboundVoiceProfile}) {
        addEndpoint(std::make_unique<AccountResourceEndpoint>(kind, m_account, m_webhooks));
    }
    addEndpoint(std::make_unique<PortalEndpoint>(m_account));
    addEndpoint(std::make_unique<CredentialCreateEndpoint>(m_account, clock));
    addEndpoint(std::make_unique<CredentialDeleteEndpoint>(m_account, m_tokens));
}

ProviderApi::~ProviderApi() {
    *m_alive = false;
}

bool ProviderApi::load(QString* error) {
    return m_account.load(error);
}

quint16 ProviderApi::listen(quint16 port) {
    // Keeps the port the server reports, not the one asked for.
    m_port = m_http.listenOnLoopback(port);
    return m_port;
}

Json ProviderApi::stateJson() const {
    Json requests = Json::array();
    for (const Record& record : m_records) {
        requests.push_back(recordJson(record));
    }
    Json webhooks = Json::array();
    for (const WebhookDispatcher::Attempt& attempt : m_webhooks.attempts()) {
        webhooks.push_back(attemptJson(attempt));
    }
    Json failures = Json::array();
    // The failures wait in one queue for each path. They are flattened here, so a path appears
    // once for each failure still waiting, in queue order.
    for (const auto& [path, queue] : m_failures.pending()) {
        for (const ScriptedFailures::Failure& failure : queue) {
            failures.push_back(failureJson(path, failure));
        }
    }
    return Json{{"account", maskSecrets(m_account.data())},
                {"requests", std::move(requests)},
                {"webhooks", std::move(webhooks)},
                {"failures", std::move(failures)},
                {"tokens", m_tokens.stateJson()}};
}

bool ProviderApi::authorized(const ProviderRequest& request) const {
    const std::optional<QByteArray> key = m_secrets.read(QStringLiteral("TELNYX_API_KEY"));
    const auto found = request.headers.find("authorization");
    // With no key to compare with, each request counts as unauthorized.
    if (!key || found == request.headers.end()) {
        return false;
    }
    return ConstantTime::equal(found->second, QByteArrayLiteral("Bearer ") + *key);
}

QCoro::Task<ProviderResponse> ProviderApi::handle(ProviderRequest request) {
    const std::weak_ptr<bool> alive = m_alive;
    // The record is filled before the request is moved into route(), which leaves nothing to read
    // afterwards. The status 0 and the null response hold the place until the answer is there. A
    // body that did not parse is kept as plain text.
    Record record{m_clock.now(), request.method, request.path, maskedQuery(request.query),
                  maskedAuthorization(request), authorized(request),
                  request.json.is_discarded() ? Json(QString::fromUtf8(request.body).toStdString())
                                              : maskSecrets(request.json),
                  0, nullptr, {}};
    for (const auto& [name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        record.queryItems.emplace_back(name, value);
    }
    // The stand-in's own paths are left out: tests call them, and a record of each state read would
    // hold every earlier one.
    const bool recorded = !request.path.startsWith(QLatin1String("/provider/"));
    ProviderResponse response = co_await route(std::move(request));
    // Records are added once answered, so they stand in the order of completion: a delayed request
    // comes after quicker ones that arrived later, though its "at" is earlier. `m_records` may be
    // touched only while the object lives.
    if (recorded && !alive.expired()) {
        record.status = response.status;
        // A text answer is a login token.
        record.response = response.isFile()   ? Json{{"content_type", response.contentType.toStdString()},
                                                     {"size", response.file->size()}}
                          : response.isText() ? Json(maskedSecret(QString::fromStdString(response.body.get<std::string>())).toStdString())
                                              : maskSecrets(response.body);
        m_records.push_back(std::move(record));
    }
    co_return response;
}

QCoro::Task<ProviderResponse> ProviderApi::route(ProviderRequest request) {
    // A path or method that matches no endpoint needs the key as well, so a caller without it is
    // told that it is unauthorized, not whether the path exists.
    ProviderRouteTable::Match match = m_routes.match(request.method, request.path);
    if ((!match.endpoint || match.endpoint->needsKey()) && !authorized(request)) {
        co_return ProviderResponse::unauthorized();
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Taken after the key check, so a refused request does not use up a scripted failure. It goes
    // by path alone, whatever the method.
    const std::optional<ScriptedFailures::Failure> failure = m_failures.take(request.path);
    // An early failure strikes before the endpoint runs, so the account stays unchanged. After the
    // delay a drop wins over a status; with neither, the request goes on to its endpoint, only
    // later.
    if (failure && !failure->applyLate) {
        co_await m_clock.sleep(failure->delay);
        if (alive.expired()) {
            co_return ProviderResponse::scripted(503);
        }
        if (failure->drop) {
            co_return ProviderResponse::dropped();
        }
        if (failure->status) {
            co_return ProviderResponse::scripted(*failure->status, failure->detail);
        }
    }
    QCoro::Task<ProviderResponse> handling = dispatch(std::move(request), std::move(match));
    ProviderResponse response = co_await std::move(handling);
    // A late failure strikes after the endpoint has done its work: a dropped number order has
    // still bought its numbers, and the caller just never hears of it.
    if (failure && failure->applyLate) {
        co_await m_clock.sleep(failure->delay);
        if (alive.expired() || failure->drop) {
            co_return ProviderResponse::dropped();
        }
    }
    co_return response;
}

QCoro::Task<ProviderResponse> ProviderApi::dispatch(ProviderRequest request, ProviderRouteTable::Match match) {
    // A known path with the wrong method is told apart from an unknown path.
    if (!match.endpoint) {
        co_return match.pathKnown ? ProviderResponse::methodNotAllowed() : ProviderResponse::notFound();
    }
    // Endpoints can count on a body that parsed, but not on its being an object, so
    // NumberOrderEndpoint still checks that itself.
    if (request.json.is_discarded()) {
        co_return ProviderResponse::invalidBody(QStringLiteral("The body is not valid JSON."));
    }
    // The values matched in the route's placeholders go along by position: NumberReleaseEndpoint
    // reads its ":id" as argument 0.
    request.arguments = std::move(match.arguments);
    co_return co_await match.endpoint->handle(std::move(request));
}

// Forgets the recorded requests and the waiting failures only; the account, the tokens and the
// webhook attempts stay.
void ProviderApi::reset() {
    m_records.clear();
    m_failures.clear();
}

}  // namespace zelmo::telsim
