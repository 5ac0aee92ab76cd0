/*
 * The sending end of an event stream: it wraps events and errors in the codec's envelopes, expects
 * no reply, and drops whatever comes after it has become inactive.
 */
#include "engine/event_sink.h"

#include "engine/standard_codec.h"

namespace zelmo::engine {

EventSink::EventSink(BinaryMessenger& messenger, QString channel) : m_messenger(&messenger), m_channel(std::move(channel)) {}

void EventSink::success(const QCborValue& event) {
    if (isActive()) {
        m_messenger->send(m_channel, StandardCodec::encodeSuccess(event));
    }
}

void EventSink::error(const ChannelError& error) {
    if (isActive()) {
        m_messenger->send(m_channel, StandardCodec::encodeError(error));
    }
}

// The empty message makes the handler set by EventChannel::listen remove itself.
void EventSink::endOfStream() {
    if (isActive()) {
        m_messenger->send(m_channel, QByteArray());
        m_active = false;
    }
}

}  // namespace zelmo::engine
