#pragma once

#include "auth/key_store.h"
#include "functions/edge_function.h"
#include "functions/functions_service.h"
#include "http/body_budget.h"
#include "http/keyed_quota.h"
#include "http/open_connections.h"
#include "http/gateway_server.h"
#include "http/http_limits.h"
#include "http/refusal_pacing.h"
#include "http/request_authenticator.h"
#include "outbound/provider_http_client.h"

#include <base/clock.h>

#include <QTemporaryDir>
#include <QUrl>

namespace zelmo::gateway_testing {

// A gateway inside the test (or benchmark) process: its own keys in a temporary state folder, the
// functions service under /functions/v1, and a free loopback port. Other services can be added.
// Connections keep to `limits`, whose timers run on `clock`; function calls share out `lanes`.
class InProcessGateway {
public:
    explicit InProcessGateway(Clock& clock, const gateway::HttpLimits& limits = {}, const gateway::CallerLanes::Limits& lanes = {});

    gateway::GatewayServer& server() { return m_server; }
    gateway::FunctionsService& functions() { return m_functions; }
    const gateway::RequestAuthenticator& authenticator() const { return m_authenticator; }
    QString stateDir() const { return m_state.path(); }
    QUrl url() const { return m_url; }
    QByteArray anonKey() const { return m_keys.anonKey(); }
    // An hour's access token of the signed-in user `userId`, as the gateway's sign-in would give.
    QByteArray userToken(const QString& userId) const;
    const gateway::KeyedQuota& connections() const { return m_connections; }
    const gateway::OpenConnections& openConnections() const { return m_open; }
    const gateway::BodyBudget& unfinishedBodies() const { return m_bodies; }

private:
    QTemporaryDir m_state;
    gateway::KeyStore m_keys;
    gateway::RequestAuthenticator m_authenticator;
    const gateway::HttpLimits m_limits;
    gateway::KeyedQuota m_connections;
    gateway::OpenConnections m_open;
    gateway::BodyBudget m_bodies;
    gateway::RefusalPacing m_refusals;
    gateway::GatewayServer m_server;
    gateway::FunctionsService m_functions;
    QUrl m_url;
};

// "provider-echo" (or `name`): sends {"tag"} to the provider's /v2/echo and answers with what came
// back. A function of the usual shape: check input (400), call out (502 when unreachable), answer.
// With `ownLanes`, its calls take turns apart from every other function's.
class ProviderEchoFunction final : public gateway::EdgeFunction {
public:
    explicit ProviderEchoFunction(gateway::ProviderHttpClient& provider, QString name = QStringLiteral("provider-echo"),
                                  bool ownLanes = false)
        : m_provider(provider), m_name(std::move(name)), m_ownLanes(ownLanes) {}

    QString name() const override { return m_name; }
    bool requiresUser() const override { return false; }
    bool hasOwnLanes() const override { return m_ownLanes; }
    QCoro::Task<gateway::HttpReply> invoke(gateway::FunctionCall call) override;

private:
    gateway::ProviderHttpClient& m_provider;
    const QString m_name;
    const bool m_ownLanes;
};

}  // namespace zelmo::gateway_testing
