/*
 * Turns raw messages into method calls that can be awaited. On the calling side, invokeMethod
 * encodes the call, suspends until the reply arrives and decodes it into a value or a thrown
 * ChannelError. On the handling side, setMethodCallHandler decodes each message and starts
 * answer(), which awaits the handler and encodes its result or failure. A call nobody implements
 * is answered with empty bytes, whether the handler is missing or refuses the method.
 */
#include "engine/method_channel.h"

#include "engine/channel_error.h"
#include "engine/standard_codec.h"

#include <coroutine>
#include <memory>

namespace zelmo::engine {
namespace {

// Suspends until the messenger replies. (A suspended task is never destroyed from outside: QCoro
// lets a task whose owner went away run to its end, so the handle stays valid until the reply.)
class ReplyAwaiter {
public:
    ReplyAwaiter(BinaryMessenger* messenger, QString channel, QByteArray message)
        : m_messenger(messenger), m_channel(std::move(channel)), m_message(std::move(message)),
          m_state(std::make_shared<State>()) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_state->waiter = handle;
        // The callback shares the state and not the awaiter. Replies come through the event loop,
        // not from inside send(), so the coroutine is already suspended when it is resumed.
        m_messenger->send(m_channel, m_message, [state = m_state](const QByteArray& reply) {
            state->reply = reply;
            // Emptying the waiter before resuming rules out resuming the same handle twice.
            if (auto waiter = std::exchange(state->waiter, nullptr)) {
                waiter.resume();
            }
        });
    }
    QByteArray await_resume() const { return m_state->reply; }

private:
    struct State {
        std::coroutine_handle<> waiter;
        QByteArray reply;
    };
    BinaryMessenger* m_messenger;
    QString m_channel;
    QByteArray m_message;
    std::shared_ptr<State> m_state;
};

// The empty reply lets the caller's decodeEnvelope rebuild the error with the caller's own channel
// and method name.
QByteArray errorReply(const ChannelError& error) {
    return error.isNotImplemented() ? QByteArray() : StandardCodec::encodeError(error);
}

// Handler and call are copies living in the coroutine frame: the handler's task may refer to both
// while suspended, even if the channel's handler is replaced meanwhile.
QCoro::Task<> answer(MethodChannel::Handler handler, MethodCall call, BinaryMessenger::Reply reply) {
    QByteArray out;
    try {
        // Named steps: g++ 12 mishandles temporaries that share a full-expression with co_await.
        QCoro::Task<QCborValue> pending = handler(call);
        const QCborValue result = co_await pending;
        out = StandardCodec::encodeSuccess(result);
    } catch (const ChannelError& error) {
        out = errorReply(error);
    } catch (const std::exception& error) {
        out = StandardCodec::encodeError(ChannelError(QStringLiteral("error"), QString::fromUtf8(error.what())));
    } catch (...) {
        out = StandardCodec::encodeError(ChannelError(QStringLiteral("error"), QStringLiteral("unknown failure")));
    }
    reply(out);
}

}  // namespace

MethodChannel::MethodChannel(BinaryMessenger& messenger, QString name) : m_messenger(&messenger), m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // A channel used only for calling must not remove a handler that another object set under the
    // same name.
    if (m_handlesCalls && m_messenger) {
        m_messenger->setMessageHandler(m_name, nullptr);
    }
}

QCoro::Task<QCborValue> MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments) {
    // Built before suspending: after the reply only locals are used, so neither the arguments nor
    // this channel need to live that long.
    const QString what = m_name + QLatin1Char('.') + method;
    if (!m_messenger) {
        throw ChannelError::notImplemented(what);
    }
    ReplyAwaiter awaiter(m_messenger.data(), m_name, StandardCodec::encodeMethodCall({method, arguments}));
    const QByteArray reply = co_await awaiter;
    co_return StandardCodec::decodeEnvelope(reply, what);
}

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!m_messenger) {
        return;
    }
    m_handlesCalls = static_cast<bool>(handler);
    if (!handler) {
        m_messenger->setMessageHandler(m_name, nullptr);
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            const std::optional<MethodCall> call = StandardCodec::decodeMethodCall(message);
            if (!call) {
                reply(StandardCodec::encodeError(ChannelError(QStringLiteral("bad_call"), QStringLiteral("unreadable call"))));
                return;
            }
            // The returned task is dropped on purpose; it runs on to its end and sends the reply
            // itself.
            answer(handler, *call, std::move(reply));
        });
}

}  // namespace zelmo::engine
