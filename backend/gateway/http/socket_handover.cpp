#include "http/socket_handover.h"

#include <QPointer>
#include <QThread>
#include <QWebSocket>

#include <cstdio>
#include <exception>
#include <memory>
#include <variant>
#include <vector>

namespace zelmo::gateway {
namespace {

// What a socket delivered before its acceptor took it: its messages in order, and whether it closed.
struct Held {
    std::vector<std::variant<QString, QByteArray>> messages;
    bool closed = false;
    std::vector<QMetaObject::Connection> connections;
};

std::shared_ptr<Held> hold(QWebSocket* socket) {
    auto held = std::make_shared<Held>();
    Held* raw = held.get();
    held->connections = {
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [raw](const QString& text) { raw->messages.emplace_back(text); }),
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [raw](const QByteArray& data) { raw->messages.emplace_back(data); }),
        QObject::connect(socket, &QWebSocket::disconnected, socket, [raw] { raw->closed = true; }),
    };
    return held;
}

// Runs on the acceptor's thread, with no event handled between taking the held messages and
// handing them on: the acceptor sees every message once, in order.
void accept(const GatewayServer::SocketAcceptor& acceptor, QWebSocket* socket, const std::shared_ptr<Held>& held) {
    for (const auto& connection : held->connections) {
        QObject::disconnect(connection);
    }
    QPointer<QWebSocket> left = socket;
    try {
        acceptor(std::unique_ptr<QWebSocket>(socket));
        for (const auto& message : held->messages) {
            if (!left) {
                return;
            }
            if (const auto* text = std::get_if<QString>(&message)) {
                Q_EMIT left->textMessageReceived(*text);
            } else {
                Q_EMIT left->binaryMessageReceived(std::get<QByteArray>(message));
            }
        }
        if (left && held->closed) {
            Q_EMIT left->disconnected();
        }
    } catch (const std::exception&) {
        // The acceptor owns the socket once called; one it left open is closed here.
        std::fprintf(stderr, "zelmo-gateway: websocket accept: unexpected failure\n");
        if (left) {
            left->abort();
        }
    }
}

}  // namespace

GatewayServer::SocketAcceptor acceptOnThreadOf(QObject* home, GatewayServer::SocketAcceptor acceptor) {
    auto shared = std::make_shared<GatewayServer::SocketAcceptor>(std::move(acceptor));
    return [home, shared](std::unique_ptr<QWebSocket> socket) {
        if (QThread::currentThread() == home->thread()) {
            (*shared)(std::move(socket));
            return;
        }
        // Whatever the client sends from now until the acceptor has the socket is kept and handed on.
        QWebSocket* raw = socket.release();
        std::shared_ptr<Held> held = hold(raw);
        // The upgrade is still being read on this thread (the socket re-arms its notifiers here once
        // that is done), so the socket moves a moment later, from this thread's event loop.
        QMetaObject::invokeMethod(
            raw,
            [home, shared, raw, held] {
                raw->setParent(nullptr);
                raw->moveToThread(home->thread());
                QMetaObject::invokeMethod(home, [shared, raw, held] { accept(*shared, raw, held); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace zelmo::gateway
