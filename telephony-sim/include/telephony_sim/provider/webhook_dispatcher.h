#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "telephony_sim/provider/secret_folder.h"
#include "telephony_sim/provider/webhook_event.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zelmo::telsim {

// Sends provider events to the gateway's webhook functions
// (<target>/functions/v1/telnyx-voice-webhook or telnyx-sms-webhook), signed as the provider signs
// them: "telnyx-timestamp" is the Unix time in seconds, "telnyx-signature-hmac-sha256" the lowercase
// hex HMAC-SHA256, keyed with TELNYX_WEBHOOK_KEY, of the timestamp text followed by the raw body.
// A failed attempt (no answer, a status outside 2xx, no key or target yet) is retried after 1 s,
// then 2, 4, … up to 60 s between attempts, on the given clock, until `maxAttempts`. An event id is
// delivered successfully at most once: sending it again after a success does nothing.
class WebhookDispatcher {
public:
    struct Attempt {
        QString eventId;
        QString eventType;
        QString url;
        int attempt = 0;
        int status = 0;  // 0 when no HTTP answer came
        QString problem;
        QDateTime at;
        QByteArray answer;  // the body the gateway answered (its first 4 KiB)
        Json payload;       // the event's
    };

    WebhookDispatcher(Clock& clock, SecretFolder secrets);
    ~WebhookDispatcher();

    // The gateway's base URL, asked at each attempt (it may become known after the stand-in starts);
    // an empty answer counts as a failed attempt.
    void setTarget(std::function<QString()> target) { m_target = std::move(target); }
    void setMaxAttempts(int attempts) { m_maxAttempts = attempts; }
    // Where events of `channel` go now; empty while the gateway's address is unknown.
    QString urlFor(WebhookChannel channel) const;

    // A new event with a fresh id and the clock's time.
    WebhookEvent newEvent(WebhookChannel channel, QString eventType, Json payload) const;
    // Delivers `event`, retrying as above; true once it is delivered (now or earlier), false when every
    // attempt failed. Destroying the dispatcher abandons pending retries.
    QCoro::Task<bool> send(WebhookEvent event);
    // As send(), but answers after the first attempt: true when that delivered it (now or earlier);
    // after a failed first attempt the retries go on by themselves.
    QCoro::Task<bool> sendRetryingLater(WebhookEvent event);

    const std::vector<Attempt>& attempts() const { return m_attempts; }
    bool delivered(const QString& eventId) const { return m_delivered.contains(eventId); }

    static QByteArray signature(const QByteArray& key, const QByteArray& timestamp, const QByteArray& body);

private:
    enum class FirstOutcome { delivered, failed, retry };

    QCoro::Task<FirstOutcome> tryFirst(const WebhookEvent& event);
    // The attempts after a failed first one, with the back-off; the event is in flight meanwhile.
    QCoro::Task<bool> retry(WebhookEvent event);
    QCoro::Task<Attempt> attempt(const WebhookEvent& event, int number);

    Clock& m_clock;
    SecretFolder m_secrets;
    std::function<QString()> m_target;
    int m_maxAttempts = 8;
    QNetworkAccessManager m_network;
    std::vector<Attempt> m_attempts;
    QSet<QString> m_delivered;
    QSet<QString> m_inFlight;
    // Lets suspended deliveries notice that the dispatcher is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::telsim
