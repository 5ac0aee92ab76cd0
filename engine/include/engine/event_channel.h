#pragma once

#include "engine/binary_messenger.h"
#include "engine/channel_error.h"
#include "engine/event_sink.h"
#include "engine/event_subscription.h"
#include "engine/method_channel.h"

#include <QCborValue>
#include <QString>

#include <functional>
#include <memory>

namespace zelmo::engine {

// A named stream of events. The listening side calls "listen" (with arguments) and later
// "cancel" on the channel; the producing side answers them through its stream handler and sends
// each event on the same channel name, as a success or error envelope, with an empty message as
// the end of the stream. One listener per channel at a time: a new "listen" replaces the last.
class EventChannel {
public:
    using EventCallback = std::function<void(const QCborValue& event)>;
    using ErrorCallback = std::function<void(const ChannelError& error)>;
    using DoneCallback = std::function<void()>;
    // May throw ChannelError to refuse the listening.
    using ListenHandler = std::function<void(const QCborValue& arguments, std::shared_ptr<EventSink> sink)>;
    using CancelHandler = std::function<void()>;

    EventChannel(BinaryMessenger& messenger, QString name);

    const QString& name() const { return m_name; }

    // Listening side. A refused listening arrives as onError.
    std::unique_ptr<EventSubscription> listen(const QCborValue& arguments, EventCallback onEvent,
                                              ErrorCallback onError = {}, DoneCallback onDone = {});

    // Producing side.
    void setStreamHandler(ListenHandler onListen, CancelHandler onCancel = {});

private:
    QCoro::Task<QCborValue> handleControl(const MethodCall& call);

    BinaryMessenger& m_messenger;
    QString m_name;
    MethodChannel m_control;
    ListenHandler m_onListen;
    CancelHandler m_onCancel;
    std::shared_ptr<EventSink> m_sink;
};

}  // namespace zelmo::engine
