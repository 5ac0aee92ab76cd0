/*
 * Carries a stream of events over one channel name, with control calls going one way and event
 * envelopes the other. The listening side installs its message handler and then sends `listen`;
 * the other side makes an EventSink and gives it to its ListenHandler, which pushes events through
 * it. The shared name causes no clash, because each messenger of a linked pair has its own
 * handlers.
 */
#include "engine/event_channel.h"

#include "engine/standard_codec.h"

namespace zelmo::engine {
namespace {

// Parameters are taken by value because the coroutine goes on after listen() has returned.
// `control` never handles calls, so its destructor leaves the event handler of the same name in
// place.
QCoro::Task<> sendListen(QPointer<BinaryMessenger> messenger, QString channel, QCborValue arguments,
                         EventChannel::ErrorCallback onError) {
    if (!messenger) {
        co_return;
    }
    MethodChannel control(*messenger, channel);
    try {
        QCoro::Task<QCborValue> listening = control.invokeMethod(QStringLiteral("listen"), arguments);
        co_await listening;
    } catch (const ChannelError& error) {
        if (onError) {
            onError(error);
        }
    }
}

}  // namespace

EventChannel::EventChannel(BinaryMessenger& messenger, QString name)
    : m_messenger(messenger), m_name(name), m_control(messenger, std::move(name)) {}

std::unique_ptr<EventSubscription> EventChannel::listen(const QCborValue& arguments, EventCallback onEvent,
                                                        ErrorCallback onError, DoneCallback onDone) {
    // The subscription may outlive this object, so the handler holds nothing of it.
    QPointer<BinaryMessenger> messenger = &m_messenger;
    // Installed before `listen` is sent, so that events pushed straight from the ListenHandler
    // find it.
    m_messenger.setMessageHandler(
        m_name, [messenger, name = m_name, onEvent, onError, onDone](const QByteArray& message,
                                                                     BinaryMessenger::Reply reply) {
            reply({});
            // Envelopes are CBOR maps and never empty, which leaves empty bytes free to mean the
            // end of the stream.
            if (message.isEmpty()) {
                if (messenger) {
                    messenger->setMessageHandler(name, nullptr);
                }
                if (onDone) {
                    onDone();
                }
                return;
            }
            try {
                const QCborValue event = StandardCodec::decodeEnvelope(message, name);
                if (onEvent) {
                    onEvent(event);
                }
            } catch (const ChannelError& error) {
                if (onError) {
                    onError(error);
                }
            }
        });
    sendListen(&m_messenger, m_name, arguments, onError);
    return std::make_unique<EventSubscription>(m_messenger, m_name);
}

void EventChannel::setStreamHandler(ListenHandler onListen, CancelHandler onCancel) {
    m_onListen = std::move(onListen);
    m_onCancel = std::move(onCancel);
    if (!m_onListen) {
        m_control.setMethodCallHandler(nullptr);
        return;
    }
    // The lambda holds `this`; m_control is a member and removes the handler when the channel is
    // destroyed.
    m_control.setMethodCallHandler([this](const MethodCall& call) { return handleControl(call); });
}

QCoro::Task<QCborValue> EventChannel::handleControl(const MethodCall& call) {
    if (call.method == QLatin1String("listen")) {
        // A new `listen` without a `cancel` ends the earlier stream first, so one sink at most is
        // live.
        if (m_sink) {
            m_sink->deactivate();
            if (m_onCancel) {
                m_onCancel();
            }
        }
        m_sink = std::make_shared<EventSink>(m_messenger, m_name);
        try {
            m_onListen(call.arguments, m_sink);
        } catch (...) {
            // The handler may have kept the sink before it threw. The rethrown error becomes the
            // reply to `listen`.
            m_sink->deactivate();
            m_sink.reset();
            throw;
        }
        co_return QCborValue();
    }
    if (call.method == QLatin1String("cancel")) {
        // A `cancel` with no stream open succeeds without calling m_onCancel.
        if (m_sink) {
            m_sink->deactivate();
            m_sink.reset();
            if (m_onCancel) {
                m_onCancel();
            }
        }
        co_return QCborValue();
    }
    throw ChannelError::notImplemented(m_name + QLatin1Char('.') + call.method);
}

}  // namespace zelmo::engine
