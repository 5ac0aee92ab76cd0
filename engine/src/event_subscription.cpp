/*
 * Stands for one open stream on the listening side and closes it when cancelled or destroyed.
 */
#include "engine/event_subscription.h"

#include "engine/method_call.h"
#include "engine/standard_codec.h"

namespace zelmo::engine {

EventSubscription::EventSubscription(BinaryMessenger& messenger, QString channel)
    : m_messenger(&messenger), m_channel(std::move(channel)) {}

EventSubscription::~EventSubscription() { cancel(); }

void EventSubscription::cancel() {
    if (!m_active) {
        return;
    }
    // Cleared first, so the destructor sends nothing after an explicit cancel().
    m_active = false;
    if (m_messenger) {
        // With the handler gone, events still on their way no longer reach the listener's
        // callbacks.
        m_messenger->setMessageHandler(m_channel, nullptr);
        m_messenger->send(m_channel, StandardCodec::encodeMethodCall({QStringLiteral("cancel"), {}}));
    }
}

}  // namespace zelmo::engine
