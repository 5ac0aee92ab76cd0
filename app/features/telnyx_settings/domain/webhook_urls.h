#pragma once

#include <QString>

namespace zelmo {

// The addresses of this backend's two telephony webhooks, to be pasted into the provider's portal.
struct WebhookUrls {
    QString smsWebhookUrl;
    QString voiceWebhookUrl;

    bool operator==(const WebhookUrls&) const = default;
};

}  // namespace zelmo
