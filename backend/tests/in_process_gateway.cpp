/*
 * Builds a gateway on loopback whose parts share one clock and one store of keys, and gives tests
 * signed user tokens and a sample function that calls a provider. The constructor hands the limits
 * and counters to the TCP server, starts it listening, binds it and mounts the functions service,
 * so the URL can be used once it returns. An echo call runs from the input check through the
 * provider to one JSON answer.
 */
#include "in_process_gateway.h"

#include "auth/jwt.h"
#include "http/guarded_tcp_server.h"

#include <QHostAddress>

namespace zelmo::gateway_testing {

InProcessGateway::InProcessGateway(Clock& clock, const gateway::HttpLimits& limits, const gateway::CallerLanes::Limits& lanes)
    : m_keys(m_state.path()), m_authenticator(m_keys, clock, 30), m_limits(limits),
      m_connections(limits.maxConnectionsPerAddress), m_open(limits.maxConnections, clock), m_bodies(limits.maxUnfinishedBodyBytes),
      m_refusals(clock), m_server(m_authenticator, limits.maxBodyBytes, m_refusals, clock),
      m_functions(m_authenticator, lanes) {
    auto* tcp = new gateway::GuardedTcpServer(m_limits, m_authenticator, m_connections, m_open, m_bodies, m_refusals, clock, &m_server);
    tcp->setListenBacklogSize(1024);  // as the real gateway: bursts of clients must not be dropped
    // Port 0 lets the system pick a free port, so serverPort() has the real number only after this
    // call.
    tcp->listen(QHostAddress::LocalHost, 0);
    m_server.bind(tcp);
    m_url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(tcp->serverPort()));
    m_server.addService(QStringLiteral("/functions/v1"), &m_functions);
}

QByteArray InProcessGateway::userToken(const QString& userId) const {
    // Taken from the authenticator, so iat and exp count in the same time it goes by.
    const qint64 now = m_authenticator.nowSeconds();
    const Json claims{{"sub", userId.toStdString()}, {"aud", "authenticated"}, {"role", "authenticated"}, {"iat", now}, {"exp", now + 3600}};
    return gateway::Jwt::sign(claims, m_keys.signingKey());
}

QCoro::Task<gateway::HttpReply> ProviderEchoFunction::invoke(gateway::FunctionCall call) {
    const auto tag = call.body.find("tag");
    // The order matters: get<std::string>() throws on a value that is no string, so the type is
    // checked first.
    if (tag == call.body.end() || !tag->is_string() || tag->get<std::string>().empty()) {
        co_return error(400, "invalid_tag", QStringLiteral("A tag is required."));
    }
    Json request = Json::object();
    request["tag"] = *tag;
    auto sent = m_provider.post(QStringLiteral("/v2/echo"), request);
    const gateway::ProviderReply reply = co_await std::move(sent);
    if (!reply.ok()) {
        co_return error(502, "provider_error", QStringLiteral("The provider refused the request."));
    }
    // The call is still the caller's own after the wait.
    Json answer = Json::object();
    answer["tag"] = *tag;
    answer["caller"] = call.request.remoteAddress.toStdString();
    answer["provider"] = reply.json();
    co_return gateway::HttpReply::json(200, answer);
}

}  // namespace zelmo::gateway_testing
