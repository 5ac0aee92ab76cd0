#include "http/gateway_server.h"

#include "http/json_text.h"
#include "http/query_string.h"

#include <base/http_method_name.h>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

#include <cstdio>

namespace zelmo::gateway {
namespace {

HttpRequest toRequest(const QHttpServerRequest& request, std::shared_ptr<const ClientPresence> client = {}) {
    HttpRequest result;
    result.client = std::move(client);
    result.method = httpMethodName(request.method());
    result.path = request.url().path(QUrl::FullyEncoded);
    result.query = QueryString::decode(request.url().query(QUrl::FullyEncoded).toUtf8());
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        // Repeated headers (e.g. several Prefer lines) are joined as one comma list.
        result.headers[key] = result.headers.contains(key) ? result.headers[key] + ", " + value : value;
    }
    result.body = request.body();
    result.remoteAddress = request.remoteAddress().toString();
    return result;
}

HttpReply gatewayError(int status, const char* message, const char* hint) {
    return HttpReply::json(status, Json{{"message", message}, {"hint", hint}});
}

HttpReply internalError() {
    return gatewayError(500, "Internal error", "The request could not be completed.");
}

// What is logged of a request that failed unexpectedly: its method and path, never its query, headers
// or body (they carry keys, tokens and people's data).
QByteArray failureSubject(const QHttpServerRequest& request) {
    return httpMethodName(request.method()).toUtf8() + ' ' + request.url().path(QUrl::FullyEncoded).toUtf8();
}

void logFailure(const QByteArray& subject, const char* stage) {
    std::fprintf(stderr, "zelmo-gateway: %s %s: unexpected failure\n", stage, subject.constData());
}

void write(QHttpServerResponder& responder, const HttpReply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty()) {
        responder.writeHeader("Content-Type", reply.contentType);
    }
    for (const auto& [name, value] : reply.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

// Runs detached: the responder writes straight to the socket, so the answer goes out only while the
// caller is still connected. `watch` marks the client gone meanwhile; it ends with the answer. A paced
// refusal (a 429, a wrong password) to an address that keeps being refused waits for `pacing` first.
QCoro::Task<> answerLater(QHttpServerResponder responder, QPointer<QTcpSocket> socket, QCoro::Task<HttpReply> pending,
                          QByteArray subject, QMetaObject::Connection watch, HeapTrimmer* trimmer, RefusalPacing& pacing,
                          Clock& clock) {
    HttpReply reply;
    try {
        reply = co_await std::move(pending);
    } catch (const std::exception&) {
        logFailure(subject, "request");
        reply = internalError();
    }
    QObject::disconnect(watch);
    if (trimmer) {
        trimmer->note(reply.body.size());
    }
    if (reply.paced() && socket) {
        if (const std::chrono::milliseconds pause = pacing.pause(socket->peerAddress().toString()); pause.count() > 0) {
            co_await clock.sleep(pause);
        }
    }
    if (socket && socket->isOpen()) {
        write(responder, reply);
    }
}

// An answer already made, as one still to come.
QCoro::Task<HttpReply> ready(HttpReply reply) {
    co_return reply;
}

}  // namespace

GatewayServer::GatewayServer(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, RefusalPacing& pacing, Clock& clock,
                             QObject* parent)
    : QAbstractHttpServer(parent), m_authenticator(authenticator), m_maxBodyBytes(maxBodyBytes), m_pacing(pacing), m_clock(clock) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections()) {
            auto socket = nextPendingWebSocketConnection();
            if (!m_acceptor) {
                continue;
            }
            adoptTransport(*socket);
            QPointer<QWebSocket> raw = socket.get();
            try {
                m_acceptor(std::move(socket));
            } catch (const std::exception&) {
                // The acceptor owns the socket once called; one it left open is closed here.
                std::fprintf(stderr, "zelmo-gateway: websocket accept: unexpected failure\n");
                if (raw) {
                    raw->abort();
                }
            }
        }
    });
}

void GatewayServer::adoptTransport(QWebSocket& socket) {
    for (QTcpSocket* tcp : findChildren<QTcpSocket*>()) {
        if (tcp->peerPort() == socket.peerPort() && tcp->localPort() == socket.localPort() &&
            tcp->peerAddress() == socket.peerAddress()) {
            tcp->setParent(&socket);
        }
    }
}

void GatewayServer::addService(QString prefix, HttpService* service) {
    m_services.emplace_back(std::move(prefix), service);
}

void GatewayServer::addService(QString prefix, AsyncHttpService* service) {
    m_asyncServices.emplace_back(std::move(prefix), service);
}

void GatewayServer::setWebSocketAcceptor(QString path, SocketAcceptor acceptor) {
    m_webSocketPath = std::move(path);
    m_acceptor = std::move(acceptor);
}

bool GatewayServer::needsNoApiKey(const HttpRequest& request) const {
    // Signed links and public-bucket downloads are meant to be opened without any key.
    return (request.method == QLatin1String("GET") &&
            (request.path.startsWith(QLatin1String("/storage/v1/object/sign/")) ||
             request.path.startsWith(QLatin1String("/storage/v1/object/public/")))) ||
           m_pathsWithoutKey.contains(request.path);
}

std::variant<HttpReply, QCoro::Task<HttpReply>> GatewayServer::dispatch(const QHttpServerRequest& raw,
                                                                        std::shared_ptr<const ClientPresence> client) {
    if (m_trimmer) {
        m_trimmer->note(raw.body().size());
    }
    if (raw.body().size() > m_maxBodyBytes) {
        return gatewayError(413, "Payload too large", "The request body exceeds the gateway's size limit.");
    }
    // Like the size, the nesting of a JSON body is bounded here for every service: reading a value
    // recurses once per level.
    if (JsonText::tooDeep(raw.body())) {
        return gatewayError(400, "JSON nested too deeply",
                            "A request body may nest arrays and objects at most 128 levels deep.");
    }
    HttpRequest request = toRequest(raw, std::move(client));
    const auto caller = m_authenticator.authenticate(request);
    request.callerIsUser = caller.identity && !caller.identity->userId().isEmpty();
    request.callerIsService = caller.identity && caller.identity->role == QLatin1String("service_role");
    request.caller = request.callerIsUser ? caller.identity->userId() : request.remoteAddress;
    if (!needsNoApiKey(request)) {
        switch (m_authenticator.checkApiKey(request)) {
        case RequestAuthenticator::Failure::None: break;
        case RequestAuthenticator::Failure::NoApiKey:
            return gatewayError(401, "No API key found in request",
                                "No `apikey` request header or url param was found.");
        default:
            return gatewayError(401, "Invalid API key", "Double check your Supabase `anon` or `service_role` API key.");
        }
    }
    for (const auto& [prefix, service] : m_services) {
        if (request.path == prefix || request.path.startsWith(prefix + QLatin1Char('/'))) {
            request.path = request.path.mid(prefix.size());
            return service->handle(request);
        }
    }
    for (const auto& [prefix, service] : m_asyncServices) {
        if (request.path == prefix || request.path.startsWith(prefix + QLatin1Char('/'))) {
            request.path = request.path.mid(prefix.size());
            return service->handle(std::move(request));
        }
    }
    return HttpReply::json(404, Json{{"message", "no Route matched with those values"}});
}

bool GatewayServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Every request is answered, whatever goes wrong inside: a fault while answering one request fails
    // that request alone (500) and the gateway keeps serving.
    try {
        return answer(request, socket);
    } catch (const std::exception&) {
        logFailure(failureSubject(request), "request");
        send(request, socket, internalError());
        return true;
    }
}

bool GatewayServer::answer(const QHttpServerRequest& request, QTcpSocket* socket) {
    const bool upgrade = request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    if (upgrade) {
        const HttpRequest view = toRequest(request);
        if (view.path != m_webSocketPath || !m_acceptor) {
            send(request, socket, HttpReply::json(404, Json{{"error", "Not found"}}));
        } else if (m_authenticator.checkApiKey(view) != RequestAuthenticator::Failure::None) {
            send(request, socket, HttpReply::json(401, Json{{"error", "Invalid API key"}}));
        }
        // Writing nothing lets the server complete the upgrade.
        return true;
    }
    auto client = std::make_shared<ClientPresence>();
    auto outcome = dispatch(request, client);
    if (auto* reply = std::get_if<HttpReply>(&outcome); reply && !reply->paced()) {
        if (m_trimmer) {
            m_trimmer->note(reply->body.size());
        }
        send(request, socket, *reply);
        return true;
    }
    // A service's answer still to come, or a refusal that may have to wait for its address's pacing.
    auto pending = std::holds_alternative<HttpReply>(outcome) ? ready(std::move(std::get<HttpReply>(outcome)))
                                                               : std::move(std::get<QCoro::Task<HttpReply>>(outcome));
    const auto watch = connect(socket, &QTcpSocket::disconnected, socket, [client] { client->markGone(); });
    answerLater(makeResponder(request, socket), socket, std::move(pending), failureSubject(request), watch, m_trimmer, m_pacing,
                m_clock);
    return true;
}

void GatewayServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    send(request, socket, HttpReply::json(404, Json{{"message", "no Route matched with those values"}}));
}

void GatewayServer::send(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply) {
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, reply);
}

}  // namespace zelmo::gateway
