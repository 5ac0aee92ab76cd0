#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zelmo::engine {

// One end of the byte pipe between the application and the plug-ins. A message sent on one end is
// handled by the handler registered for its channel on the other end. Delivery and replies are
// always queued on the event loop, so a sender never re-enters itself.
//
// A reply of no bytes means "nobody handles this": it is what a channel without a handler answers,
// and what a handler answers when it drops its reply without using it.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QByteArray& reply)>;
    using MessageHandler = std::function<void(const QByteArray& message, Reply reply)>;

    BinaryMessenger() = default;

    // Joins two ends; each sends to the other.
    static void link(BinaryMessenger& first, BinaryMessenger& second);

    void send(const QString& channel, const QByteArray& message, Reply onReply = {});
    // A null handler removes the channel's handler.
    void setMessageHandler(const QString& channel, MessageHandler handler);
    bool hasMessageHandler(const QString& channel) const { return m_handlers.contains(channel); }

private:
    void deliver(const QString& channel, const QByteArray& message, Reply reply);

    QPointer<BinaryMessenger> m_peer;
    QHash<QString, MessageHandler> m_handlers;
};

}  // namespace zelmo::engine
