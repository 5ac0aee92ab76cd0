#include "engine/binary_messenger.h"

#include <QDebug>

#include <exception>
#include <memory>

namespace zelmo::engine {
namespace {

// Answers exactly once: a second answer is ignored, and a handler that drops its reply unanswered
// still releases the waiting sender with an empty reply.
class OnceReply {
public:
    OnceReply(QPointer<BinaryMessenger> sender, BinaryMessenger::Reply onReply)
        : m_sender(std::move(sender)), m_onReply(std::move(onReply)) {}
    ~OnceReply() { answer({}); }
    OnceReply(const OnceReply&) = delete;
    OnceReply& operator=(const OnceReply&) = delete;

    void answer(const QByteArray& reply) {
        if (!m_onReply || !m_sender) {
            m_onReply = nullptr;
            return;
        }
        QMetaObject::invokeMethod(
            m_sender.data(), [cb = std::move(m_onReply), reply] { cb(reply); }, Qt::QueuedConnection);
        m_onReply = nullptr;
    }

private:
    QPointer<BinaryMessenger> m_sender;
    BinaryMessenger::Reply m_onReply;
};

}  // namespace

void BinaryMessenger::link(BinaryMessenger& first, BinaryMessenger& second) {
    first.m_peer = &second;
    second.m_peer = &first;
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply onReply) {
    auto once = std::make_shared<OnceReply>(QPointer<BinaryMessenger>(this), std::move(onReply));
    if (!m_peer) {
        return;  // `once` answers empty as it goes
    }
    QPointer<BinaryMessenger> peer = m_peer;
    QMetaObject::invokeMethod(
        peer.data(),
        [peer, channel, message, once] {
            peer->deliver(channel, message, [once](const QByteArray& reply) { once->answer(reply); });
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(const QString& channel, MessageHandler handler) {
    if (handler) {
        m_handlers.insert(channel, std::move(handler));
    } else {
        m_handlers.remove(channel);
    }
}

void BinaryMessenger::deliver(const QString& channel, const QByteArray& message, Reply reply) {
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd()) {
        reply({});
        return;
    }
    const MessageHandler handler = *it;  // the handler may replace itself while running
    try {
        handler(message, std::move(reply));
    } catch (const std::exception& error) {
        // Channels turn their handlers' failures into error replies; reaching here means a raw
        // handler threw, which must not take the process down.
        qWarning() << "message handler of" << channel << "failed:" << error.what();
    }
}

}  // namespace zelmo::engine
