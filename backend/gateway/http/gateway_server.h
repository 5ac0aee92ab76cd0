#pragma once

#include "http/async_http_service.h"
#include "http/heap_trimmer.h"
#include "http/http_service.h"
#include "http/refusal_pacing.h"
#include "http/request_authenticator.h"

#include <base/clock.h>

#include <QAbstractHttpServer>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QWebSocket;

namespace zelmo::gateway {

// Serves the gateway's HTTP port on one thread (there is one per serving thread, see HttpWorkers):
// checks size and project key, then hands each request to the service owning its prefix. WebSocket
// upgrades are accepted only on the realtime path. The requests of one connection are answered one at
// a time and in order (ReplyPipeline); asynchronous services are answered when their task completes,
// the server serving other connections meanwhile. "Too many requests" (429) and a service's other paced refusals (a
// wrong password) count as refusals of the caller's address in `pacing`: a client that keeps asking
// after being refused is answered after a pause, as one the connection guard keeps refusing.
class GatewayServer final : public QAbstractHttpServer {
public:
    using SocketAcceptor = std::function<void(std::unique_ptr<QWebSocket>)>;

    GatewayServer(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, RefusalPacing& pacing, Clock& clock,
                  QObject* parent = nullptr);

    void addService(QString prefix, HttpService* service);
    void addService(QString prefix, AsyncHttpService* service);
    // Exact paths that need no project key (callers that prove themselves another way, e.g. webhooks).
    void allowWithoutApiKey(const QStringList& paths) { m_pathsWithoutKey += paths; }
    // Upgrades on `path` go to `acceptor`; a client message (or frame) over `maxMessageBytes` closes the
    // socket. The limit is the socket's from the moment it exists, so frames that arrive before the
    // acceptor has it are held to it as well.
    void setWebSocketAcceptor(QString path, qint64 maxMessageBytes, SocketAcceptor acceptor);
    // Told of every large request and reply, so their memory goes back to the system soon after.
    void setHeapTrimmer(HeapTrimmer* trimmer) { m_trimmer = trimmer; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    bool answer(const QHttpServerRequest& request, QTcpSocket* socket);
    std::variant<HttpReply, QCoro::Task<HttpReply>> dispatch(HttpRequest request);
    QCoro::Task<HttpReply> respond(HttpRequest request, QByteArray subject);
    void send(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply);
    bool needsNoApiKey(const HttpRequest& request) const;
    // The TCP socket under an upgraded connection stays this server's child; made the WebSocket's,
    // it follows the WebSocket to another thread and goes with it.
    void adoptTransport(QWebSocket& socket);

    const RequestAuthenticator& m_authenticator;
    qint64 m_maxBodyBytes;
    RefusalPacing& m_pacing;
    Clock& m_clock;
    std::vector<std::pair<QString, HttpService*>> m_services;
    std::vector<std::pair<QString, AsyncHttpService*>> m_asyncServices;
    QStringList m_pathsWithoutKey;
    QString m_webSocketPath;
    qint64 m_maxMessageBytes = 0;
    SocketAcceptor m_acceptor;
    HeapTrimmer* m_trimmer = nullptr;
};

}  // namespace zelmo::gateway
