#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "telephony_sim/provider/message_outbox.h"
#include "telephony_sim/provider/webhook_dispatcher.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace zelmo::telsim {

// The provider's events about text messages, signed and sent to the gateway's "telnyx-sms-webhook":
// - a message the API took is reported "message.sent", then "message.finalized" as delivered, once
//   `delay` has passed on the clock, unless a test reported on it first;
// - report() sends a message's "message.sent" or "message.finalized" (delivered, or delivery_failed
//   with an error) at once, in place of the automatic ones;
// - receive() sends "message.received" for a text from outside to one of our numbers.
class MessageEvents {
public:
    static constexpr std::chrono::milliseconds kDefaultDelay{1500};

    MessageEvents(MessageOutbox& outbox, WebhookDispatcher& webhooks, Clock& clock);
    ~MessageEvents();

    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void taken(const QString& messageId);
    // `status` is "sent", "delivered" or "delivery_failed"; false for an unknown message or status.
    bool report(const QString& messageId, const QString& status, const QString& error);
    // The new message's id.
    QString receive(const QString& from, const QString& to, const QString& text, const QStringList& mediaUrls);

private:
    QCoro::Task<> reportLater(QString messageId);
    WebhookEvent event(const MessageOutbox::Message& message, const QString& status, const QString& error) const;

    MessageOutbox& m_outbox;
    WebhookDispatcher& m_webhooks;
    Clock& m_clock;
    std::chrono::milliseconds m_delay = kDefaultDelay;
    QSet<QString> m_automatic;  // messages whose events still come by themselves
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::telsim
