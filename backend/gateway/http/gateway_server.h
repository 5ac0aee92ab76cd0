#pragma once

#include "http/http_service.h"
#include "http/request_authenticator.h"

#include <QAbstractHttpServer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWebSocket;

namespace zelmo::gateway {

// The single HTTP port: checks size and project key, then hands each request to the service owning
// its prefix. WebSocket upgrades are accepted only on the realtime path.
class GatewayServer final : public QAbstractHttpServer {
public:
    using SocketAcceptor = std::function<void(std::unique_ptr<QWebSocket>)>;

    GatewayServer(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, QObject* parent = nullptr);

    void addService(QString prefix, HttpService* service);
    void setWebSocketAcceptor(QString path, SocketAcceptor acceptor);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    HttpReply dispatch(const QHttpServerRequest& request);
    void send(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply);
    static bool needsNoApiKey(const HttpRequest& request);

    const RequestAuthenticator& m_authenticator;
    qint64 m_maxBodyBytes;
    std::vector<std::pair<QString, HttpService*>> m_services;
    QString m_webSocketPath;
    SocketAcceptor m_acceptor;
};

}  // namespace zelmo::gateway
