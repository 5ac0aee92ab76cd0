/*
 * Delivers webhook events as signed POST requests and repeats failed ones with growing waits. Both
 * send methods let tryFirst() make attempt 1 and hand the rest to retry(); they differ in whether
 * the caller waits for it. m_inFlight and m_delivered hold event ids, so that an event is not sent
 * twice, and m_attempts records how each finished attempt went. The dispatcher may be destroyed
 * while a coroutine is suspended, so the callers of attempt() hold a weak pointer to m_alive and
 * check it after waiting, before they touch a member.
 */
#include "telephony_sim/provider/webhook_dispatcher.h"

#include <QCoroNetworkReply>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace zelmo::telsim {
namespace {

constexpr std::chrono::milliseconds kFirstRetry{1000};
constexpr std::chrono::milliseconds kLongestRetry{60000};
constexpr int kAttemptTimeoutMs = 5000;
constexpr qint64 kAnswerBytes = 4096;

QString functionName(WebhookChannel channel) {
    return channel == WebhookChannel::voice ? QStringLiteral("telnyx-voice-webhook")
                                            : QStringLiteral("telnyx-sms-webhook");
}

}  // namespace

WebhookDispatcher::WebhookDispatcher(Clock& clock, SecretFolder secrets)
    : m_clock(clock), m_secrets(std::move(secrets)) {}

WebhookDispatcher::~WebhookDispatcher() {
    *m_alive = false;
}

// The id made here stays with the event through all its attempts, and duplicates are recognised by
// it.
WebhookEvent WebhookDispatcher::newEvent(WebhookChannel channel, QString eventType, Json payload) const {
    return WebhookEvent{QUuid::createUuid().toString(QUuid::WithoutBraces), channel, std::move(eventType),
                        m_clock.now().toUTC().toString(Qt::ISODateWithMs), std::move(payload)};
}

// Timestamp and body are joined without a separator, so a receiver must hash the same bytes in the
// same order.
QByteArray WebhookDispatcher::signature(const QByteArray& key, const QByteArray& timestamp, const QByteArray& body) {
    return QMessageAuthenticationCode::hash(timestamp + body, key, QCryptographicHash::Sha256).toHex();
}

// Finishes only once the event is delivered or its attempts are used up, so a caller may wait
// through all the retry delays.
QCoro::Task<bool> WebhookDispatcher::send(WebhookEvent event) {
    const std::weak_ptr<bool> alive = m_alive;
    const FirstOutcome first = co_await tryFirst(event);
    if (first != FirstOutcome::retry || alive.expired()) {
        co_return first == FirstOutcome::delivered;
    }
    co_return co_await retry(std::move(event));
}

// Reports on the first attempt alone: false may mean that retries are still running and will yet
// deliver the event.
QCoro::Task<bool> WebhookDispatcher::sendRetryingLater(WebhookEvent event) {
    const std::weak_ptr<bool> alive = m_alive;
    const FirstOutcome first = co_await tryFirst(event);
    if (first == FirstOutcome::retry && !alive.expired()) {
        retry(std::move(event));  // runs on by itself
    }
    co_return first == FirstOutcome::delivered;
}

// On the outcome retry the id stays in m_inFlight, so the caller must go on to retry(), which
// removes it; otherwise later sends of this event would keep failing.
QCoro::Task<WebhookDispatcher::FirstOutcome> WebhookDispatcher::tryFirst(const WebhookEvent& event) {
    // Sending a delivered event again succeeds without a request.
    if (m_delivered.contains(event.id)) {
        co_return FirstOutcome::delivered;
    }
    if (m_inFlight.contains(event.id)) {
        // Its first send is still trying; a second one would risk delivering it twice.
        co_return FirstOutcome::failed;
    }
    m_inFlight.insert(event.id);
    const std::weak_ptr<bool> alive = m_alive;
    Attempt done = co_await attempt(event, 1);
    if (alive.expired()) {
        co_return FirstOutcome::failed;
    }
    const bool ok = done.status >= 200 && done.status < 300;
    m_attempts.push_back(std::move(done));
    if (ok) {
        m_inFlight.remove(event.id);
        m_delivered.insert(event.id);
        co_return FirstOutcome::delivered;
    }
    // With a single attempt allowed nothing follows, so the id is released here.
    if (m_maxAttempts <= 1) {
        m_inFlight.remove(event.id);
        co_return FirstOutcome::failed;
    }
    co_return FirstOutcome::retry;
}

// Takes the event by value, since it may run on after the method that started it has returned.
QCoro::Task<bool> WebhookDispatcher::retry(WebhookEvent event) {
    const std::weak_ptr<bool> alive = m_alive;
    std::chrono::milliseconds wait = kFirstRetry;
    for (int number = 2; number <= m_maxAttempts; ++number) {
        co_await m_clock.sleep(wait);
        if (alive.expired()) {
            co_return false;
        }
        // The waits are 1, 2, 4, 8, 16 and 32 s, then 60 s each time, as 64 is over the limit.
        wait = std::min(wait * 2, kLongestRetry);
        Attempt done = co_await attempt(event, number);
        if (alive.expired()) {
            co_return false;
        }
        const bool ok = done.status >= 200 && done.status < 300;
        m_attempts.push_back(std::move(done));
        if (ok) {
            m_inFlight.remove(event.id);
            m_delivered.insert(event.id);
            co_return true;
        }
    }
    // Releasing the id lets the same event be sent again after all its attempts failed.
    m_inFlight.remove(event.id);
    co_return false;
}

QString WebhookDispatcher::urlFor(WebhookChannel channel) const {
    const QString base = m_target ? m_target() : QString();
    return base.isEmpty() ? QString() : base + QStringLiteral("/functions/v1/") + functionName(channel);
}

QCoro::Task<WebhookDispatcher::Attempt> WebhookDispatcher::attempt(const WebhookEvent& event, int number) {
    Attempt record{event.id, event.eventType, {}, number, 0, {}, m_clock.now(), {}, event.payload};
    const QString base = m_target ? m_target() : QString();
    // Target and key are read again for each attempt, so a retry can succeed once they are there.
    // Without them the status stays 0, which counts as a failure.
    const std::optional<QByteArray> key = m_secrets.read(QStringLiteral("TELNYX_WEBHOOK_KEY"));
    if (base.isEmpty() || !key) {
        record.problem = base.isEmpty() ? QStringLiteral("no webhook target") : QStringLiteral("no webhook key");
        co_return record;
    }
    record.url = base + QStringLiteral("/functions/v1/") + functionName(event.channel);
    // The body is dumped once, so the signed bytes are exactly the sent ones.
    const QByteArray body = QByteArray::fromStdString(event.envelope().dump());
    // Taken anew for each attempt, so a late retry does not carry an old timestamp.
    const QByteArray timestamp = QByteArray::number(m_clock.now().toSecsSinceEpoch());
    QNetworkRequest request{QUrl(record.url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("telnyx-timestamp", timestamp);
    request.setRawHeader("telnyx-signature-hmac-sha256", signature(*key, timestamp, body));
    request.setTransferTimeout(kAttemptTimeoutMs);
    // Deleted later, never here: the attempt resumes inside the reply's "finished" signal, and a reply
    // that timed out still uses itself after that signal returns.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network.post(request, body),
                                                                        [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    // Without an HTTP answer the attribute is empty and the status becomes 0.
    record.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) {  // one that timed out is closed
        record.answer = reply->read(kAnswerBytes);
    }
    // Qt also reports an error for answers such as 404; there the status says enough, so the text
    // is kept only when no answer came.
    if (reply->error() != QNetworkReply::NoError && record.status == 0) {
        record.problem = reply->errorString();
    }
    co_return record;
}

}  // namespace zelmo::telsim
