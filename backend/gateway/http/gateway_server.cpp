/*
 * Turns HTTP requests into replies and passes accepted WebSocket upgrades to an acceptor. An
 * ordinary request is copied out of Qt's types and queued on its connection's pipeline, which
 * calls back into respond; that runs dispatch, waits for the service if it answers asynchronously,
 * and may delay a refusal. Dispatch checks size, nesting and API key before it picks a service by
 * path prefix. An upgrade skips the pipeline: it is refused directly, or its socket is armed for
 * frame checks and later matched to the finished WebSocket.
 */
#include "http/gateway_server.h"

#include "http/connection_guard.h"
#include "http/frame_checking_socket.h"
#include "http/json_text.h"
#include "http/query_string.h"
#include "http/reply_pipeline.h"

#include <base/http_method_name.h>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

#include <cstdio>

namespace zelmo::gateway {
namespace {

HttpRequest toRequest(const QHttpServerRequest& request) {
    HttpRequest result;
    result.method = httpMethodName(request.method());
    // The path stays percent-encoded, so an escaped slash (%2F) is not taken for a separator when
    // prefixes are matched.
    result.path = request.url().path(QUrl::FullyEncoded);
    result.query = QueryString::decode(request.url().query(QUrl::FullyEncoded).toUtf8());
    for (const auto& [name, value] : request.headers()) {
        // Header names compare without regard to case, so they are stored in lower case: `Prefer:
        // a` and `prefer: b` end up as one entry, "a, b".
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

// Looks at direct children only and returns the first of type T, or null. The dynamic_cast works
// for classes that have no Qt meta-object of their own.
template <typename T>
T* childOf(QObject& parent) {
    for (QObject* child : parent.children()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

GatewayServer::GatewayServer(const RequestAuthenticator& authenticator, qint64 maxBodyBytes, RefusalPacing& pacing, Clock& clock,
                             QObject* parent)
    : QAbstractHttpServer(parent), m_authenticator(authenticator), m_maxBodyBytes(maxBodyBytes), m_pacing(pacing), m_clock(clock) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // Drains the whole queue, so it doesn't matter how many upgrades finished before the
        // signal was handled. Without an acceptor the socket is destroyed at the end of its turn
        // in the loop.
        while (hasPendingWebSocketConnections()) {
            auto socket = nextPendingWebSocketConnection();
            if (!m_acceptor) {
                continue;
            }
            // The limits must be in place before adoptTransport: it starts the frame check, which
            // looks at once at frames already received and measures them against this message
            // limit.
            socket->setMaxAllowedIncomingMessageSize(quint64(m_maxMessageBytes));
            socket->setMaxAllowedIncomingFrameSize(quint64(m_maxMessageBytes));
            adoptTransport(*socket);
            // Taken before the socket is moved away. It turns null if the acceptor destroyed the
            // socket before throwing, so the handler below never touches a deleted object.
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

// Finds the TCP connection under the WebSocket by comparing both ports and the peer address, then
// makes it a child of the WebSocket, so that the two are destroyed together. Frame checking starts
// here, before the acceptor gets the socket.
void GatewayServer::adoptTransport(QWebSocket& socket) {
    for (QTcpSocket* tcp : findChildren<QTcpSocket*>()) {
        if (tcp->peerPort() == socket.peerPort() && tcp->localPort() == socket.localPort() &&
            tcp->peerAddress() == socket.peerAddress()) {
            tcp->setParent(&socket);
            if (auto* checking = dynamic_cast<FrameCheckingSocket*>(tcp)) {
                checking->startFrameCheck(socket);
            }
        }
    }
}

void GatewayServer::addService(QString prefix, HttpService* service) {
    m_services.emplace_back(std::move(prefix), service);
}

void GatewayServer::addService(QString prefix, AsyncHttpService* service) {
    m_asyncServices.emplace_back(std::move(prefix), service);
}

void GatewayServer::setWebSocketAcceptor(QString path, qint64 maxMessageBytes, SocketAcceptor acceptor) {
    m_webSocketPath = std::move(path);
    m_maxMessageBytes = maxMessageBytes;
    m_acceptor = std::move(acceptor);
}

// Compares full paths, so it has to run before dispatch strips the service prefix. The storage
// links are open to GET only, while a path in the set matches exactly and with whatever method.
bool GatewayServer::needsNoApiKey(const HttpRequest& request) const {
    // Signed links and public-bucket downloads are meant to be opened without any key.
    return (request.method == QLatin1String("GET") &&
            (request.path.startsWith(QLatin1String("/storage/v1/object/sign/")) ||
             request.path.startsWith(QLatin1String("/storage/v1/object/public/")))) ||
           m_pathsWithoutKey.contains(request.path);
}

// Gives either a finished reply or a task still to be awaited; respond handles both. Refusals come
// back as finished replies, so no service sees a request that failed a check.
std::variant<HttpReply, QCoro::Task<HttpReply>> GatewayServer::dispatch(HttpRequest request) {
    if (m_trimmer) {
        // Noted ahead of the size check, so a body that is then refused counts as well.
        m_trimmer->note(request.body.size());
    }
    if (request.body.size() > m_maxBodyBytes) {
        return gatewayError(413, "Payload too large", "The request body exceeds the gateway's size limit.");
    }
    // Like the size, the nesting of a JSON body is bounded here for every service: reading a value
    // recurses once per level.
    if (JsonText::tooDeep(request.body)) {
        return gatewayError(400, "JSON nested too deeply",
                            "A request body may nest arrays and objects at most 128 levels deep.");
    }
    // Runs even for paths that need no key, because services still want to know who is calling. A
    // caller without a user id goes by the remote address, and that includes a service role that
    // carries none.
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
    // The first matching prefix wins, in order of registration, with immediate services tried
    // before asynchronous ones. The slash keeps whole segments together: the prefix "/a/b" takes
    // "/a/b" (passed on as an empty path) and "/a/b/c" (passed on as "/c"), but not "/a/bc".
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

// The catch covers what runs before this call returns. A failure after respond has started waiting
// is caught inside respond itself.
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
        } else if (auto* checking = dynamic_cast<FrameCheckingSocket*>(socket)) {
            // Has to happen before the upgrade completes, so that the checking reader is connected
            // ahead of the WebSocket's own.
            checking->armFrameCheck();
        }
        // Writing nothing lets the server complete the upgrade.
        return true;
    }
    // The pipeline belongs to the connection, not the request: the first request creates it and
    // later ones on the same socket find it among the children.
    auto* pipeline = childOf<ReplyPipeline>(*socket);
    if (!pipeline) {
        pipeline = new ReplyPipeline(*socket, childOf<ConnectionGuard>(*socket),
                                     [this](HttpRequest next, QByteArray subject) { return respond(std::move(next), std::move(subject)); });
    }
    // The request is copied and its responder made now, since the reply may be written long after
    // Qt's request object is gone.
    pipeline->submit(toRequest(request), makeResponder(request, socket), failureSubject(request));
    return true;
}

// Only what runs before the first wait uses the server; the rest keeps to what it took with it.
QCoro::Task<HttpReply> GatewayServer::respond(HttpRequest request, QByteArray subject) {
    // These are copied into the coroutine's frame because the server may be destroyed during a
    // wait, after which no member may be read. The address is saved before the request is moved
    // into dispatch.
    HeapTrimmer* const trimmer = m_trimmer;
    RefusalPacing& pacing = m_pacing;
    Clock& clock = m_clock;
    const QString address = request.remoteAddress;
    HttpReply reply;
    try {
        auto outcome = dispatch(std::move(request));
        if (auto* pending = std::get_if<QCoro::Task<HttpReply>>(&outcome)) {
            reply = co_await std::move(*pending);
        } else {
            reply = std::move(std::get<HttpReply>(outcome));
        }
    } catch (const std::exception&) {
        // An exception from the awaited service lands here too. The reply becomes a 500 and
        // carries on through the steps below like any other.
        logFailure(subject, "request");
        reply = internalError();
    }
    if (trimmer) {
        trimmer->note(reply.body.size());
    }
    // A paced refusal (a 429, a wrong password) to an address that keeps being refused waits first.
    if (reply.paced()) {
        // Only this coroutine is suspended, so other connections are served meanwhile; a pause of
        // zero sends the reply without a wait.
        if (const std::chrono::milliseconds pause = pacing.pause(address); pause.count() > 0) {
            co_await clock.sleep(pause);
        }
    }
    co_return reply;
}

void GatewayServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    send(request, socket, HttpReply::json(404, Json{{"message", "no Route matched with those values"}}));
}

// Writes straight to the connection without passing through respond; used for refused upgrades,
// unmatched requests and failures caught in handleRequest.
void GatewayServer::send(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply) {
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, reply);
}

}  // namespace zelmo::gateway
