/*
 * Takes a message from its first checks to the provider's answer. send() refuses unfit texts, lets
 * SmsStore write the row, and goes on to deliver() unless the message is blocked, scheduled or
 * without a sender. deliver() posts a row already in state 'sending' and records the result with
 * accept() or fail(); the dispatcher of scheduled messages enters there directly. The row is
 * committed before the post, so a message cut off midway still has a record, which
 * SmsStore::failInterrupted can close.
 */
#include "messaging/sms_sender.h"

#include "messaging/provider_refusal.h"
#include "messaging/sms_placeholder_block.h"
#include "messaging/sms_send_request.h"
#include "outbound/outbound_error.h"

#include <sms/sms_segments.h>

namespace zelmo::gateway {
namespace {

// The provider's figures for a message it took: {"parts", "cost": {"amount"}}.
std::optional<int> partsOf(const Json& data) {
    const Json parts = data.value("parts", Json());
    return parts.is_number_integer() ? std::optional(parts.get<int>()) : std::nullopt;
}

// The amount stays text, so its decimals are not rounded through a double: "0.0040" is passed on
// as it is. A string that is no number is dropped, because accept() casts the value to numeric and
// the update would fail on it.
std::optional<QString> costOf(const Json& data) {
    const Json cost = data.value("cost", Json());
    const Json amount = cost.is_object() ? cost.value("amount", Json()) : Json();
    if (amount.is_string()) {
        bool number = false;
        const QString text = QString::fromStdString(amount.get<std::string>());
        text.toDouble(&number);
        return number ? std::optional(text) : std::nullopt;
    }
    return amount.is_number() ? std::optional(QString::fromStdString(amount.dump())) : std::nullopt;
}

}  // namespace

QCoro::Task<SmsSender::Outcome> SmsSender::send(OutgoingSms sms) {
    // This check and the length check run before store(), so a text refused here leaves no row.
    // They are not repeated in deliver(), so a scheduled message passes them when it is scheduled.
    if (const std::optional<QString> unfilled = SmsPlaceholderBlock::reason(sms.body)) {
        co_return Outcome{Outcome::Kind::blocked, *unfilled, {}};
    }
    if (!SmsSegments::fits(sms.body)) {
        co_return Outcome{Outcome::Kind::tooLong, QString::fromUtf8(SmsSegments::kTooLong), {}};
    }
    SmsStore::Stored stored = m_store.store(sms);
    switch (stored.kind) {
    case SmsStore::Stored::Kind::blocked:
        co_return Outcome{Outcome::Kind::blocked, stored.reason, {}};
    case SmsStore::Stored::Kind::noSender:
        co_return Outcome{Outcome::Kind::noSender, QStringLiteral("No SMS-capable number is available to send from."), {}};
    case SmsStore::Stored::Kind::scheduled:
        co_return Outcome{Outcome::Kind::scheduled, {}, std::move(stored.sms)};
    case SmsStore::Stored::Kind::ready:
        break;
    }
    QCoro::Task<Outcome> delivering = deliver(std::move(stored.sms));
    co_return co_await std::move(delivering);
}

QCoro::Task<SmsSender::Outcome> SmsSender::deliver(PreparedSms sms) {
    Json request{{"from", sms.from.toStdString()}, {"to", sms.to.toStdString()}, {"text", sms.body.toStdString()}};
    // The member is left out altogether when the message has no media.
    if (!sms.mediaUrls.isEmpty()) {
        Json media = Json::array();
        for (const QString& url : sms.mediaUrls) {
            media.push_back(url.toStdString());
        }
        request["media_urls"] = std::move(media);
    }
    ProviderReply reply;
    try {
        QCoro::Task<ProviderReply> posting = m_provider.post(QStringLiteral("/v2/messages"), request);
        reply = co_await std::move(posting);
    } catch (const OutboundError& failure) {
        // No reply arrived, so the row ends 'delivery_failed', whereas an answer that does not
        // accept the message ends it 'rejected'. The row is updated before `sms` is moved into the
        // outcome, since the update needs its logId.
        m_store.fail(sms.logId, QStringLiteral("delivery_failed"), failure.message());
        co_return Outcome{Outcome::Kind::failed, failure.message(), std::move(sms)};
    }
    const Json body = reply.json();
    const Json data = body.is_object() ? body.value("data", Json()) : Json();
    const Json id = data.is_object() ? data.value("id", Json()) : Json();
    // A success status alone is not enough: without an id there is nothing to store as
    // provider_message_id. Past this test `data` is known to be an object, which partsOf() and
    // costOf() rely on when they call value().
    if (!reply.ok() || !id.is_string() || id.get<std::string>().empty()) {
        const QString why = reply.ok() ? QStringLiteral("The provider's answer named no message.") : ProviderRefusal::text(reply);
        m_store.fail(sms.logId, QStringLiteral("rejected"), why);
        co_return Outcome{Outcome::Kind::rejected, why, std::move(sms)};
    }
    m_store.accept(sms.logId, QString::fromStdString(id.get<std::string>()), partsOf(data), costOf(data));
    co_return Outcome{Outcome::Kind::sent, {}, std::move(sms)};
}

}  // namespace zelmo::gateway
