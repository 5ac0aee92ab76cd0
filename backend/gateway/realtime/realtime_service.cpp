#include "realtime/realtime_service.h"

#include "http/query_string.h"

#include <QUrl>
#include <QWebSocket>

namespace zelmo::gateway {

RealtimeService::RealtimeService(const QByteArray& conninfo, PgConnection& connection, const SchemaCatalog& catalog,
                                 const RequestAuthenticator& authenticator, Clock& clock)
    : m_catalog(catalog), m_authenticator(authenticator), m_clock(clock), m_visibility(connection, catalog),
      m_feed(conninfo, connection, [this](const Change& change) {
          for (const auto& session : m_sessions) {
              session->deliver(change);
          }
      }) {}

void RealtimeService::accept(std::unique_ptr<QWebSocket> socket) {
    QByteArray key = socket->request().rawHeader("apikey");
    if (key.isEmpty()) {
        for (const auto& [name, value] : QueryString::decode(socket->requestUrl().query(QUrl::FullyEncoded).toUtf8())) {
            if (name == QLatin1String("apikey")) {
                key = value.toUtf8();
            }
        }
    }
    const auto outcome = m_authenticator.identityFromToken(key);
    if (!outcome.identity) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        return;
    }
    QWebSocket* raw = socket.get();
    m_sessions.push_back(std::make_unique<RealtimeSession>(std::move(socket), *outcome.identity, m_authenticator,
                                                           m_catalog, m_visibility, m_clock));
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        m_sessions.remove_if([raw](const auto& session) { return session->socket() == raw; });
    });
}

}  // namespace zelmo::gateway
