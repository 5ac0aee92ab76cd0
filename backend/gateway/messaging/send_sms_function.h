#pragma once

#include "functions/edge_function.h"
#include "messaging/sms_sender.h"
#include "messaging/sms_store.h"

#include <base/clock.h>

namespace zelmo::gateway {

// "send-sms": staff send one text message (see SmsSendRequest for the body). Answers
// {"sent", "scheduled", "blocked", "results": [{"to", "status", ...}]}: "sent" with the message's
// "id"; "scheduled" with "id" and "scheduled_for"; "blocked" with the "reason" to show;
// "rejected" or "delivery_failed" with the "id" and the "error" (the message stays in the
// conversation in that state, ready to be sent again). 400 for a malformed body, 403 for a caller
// who is not staff or a number they may not send from, 409 when no number is left to send from.
class SendSmsFunction final : public EdgeFunction {
public:
    SendSmsFunction(SmsStore& store, SmsSender& sender, Clock& clock) : m_store(store), m_sender(sender), m_clock(clock) {}

    QString name() const override { return QStringLiteral("send-sms"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    SmsStore& m_store;
    SmsSender& m_sender;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
