#pragma once

#include "messaging/outgoing_sms.h"
#include "messaging/prepared_sms.h"
#include "messaging/sms_store.h"
#include "outbound/provider_http_client.h"

#include <QCoroTask>

namespace zelmo::gateway {

// Sends text messages: refuses a text still holding a template placeholder, stores each first
// (SmsStore: blocks, sender, conversation), then hands it to the provider (POST /v2/messages) and
// stores how that ended. Everything that texts someone goes through here, so the same checks apply
// to all of it.
class SmsSender {
public:
    struct Outcome {
        // sent: the provider took it; rejected: the provider refused it; failed: the provider did not
        // answer; tooLong: over the segment limit (nothing written).
        enum class Kind { sent, scheduled, blocked, noSender, tooLong, rejected, failed };
        Kind kind = Kind::sent;
        QString detail;  // why it was blocked, refused or failed
        PreparedSms sms;
    };

    SmsSender(SmsStore& store, ProviderHttpClient& provider) : m_store(store), m_provider(provider) {}

    // May throw FunctionFailure (403) for a sender the user may not use.
    QCoro::Task<Outcome> send(OutgoingSms sms);
    // Hands a stored 'sending' message to the provider.
    QCoro::Task<Outcome> deliver(PreparedSms sms);

private:
    SmsStore& m_store;
    ProviderHttpClient& m_provider;
};

}  // namespace zelmo::gateway
