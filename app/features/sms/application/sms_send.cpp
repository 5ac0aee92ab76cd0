/*
 * Sends one text through the repository, marks the conversation list stale and judges from the
 * counts in the result whether anything went out. A refusal is part of a normal result, not an
 * exception, so the caller gets it back and can put it through refusalOf() too.
 */
#include "features/sms/application/sms_send.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsSend::SmsSend(state::ProviderContainer& container, ActionReporter reporter, Message message)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending the message")), m_message(std::move(message)) {}

// One accepted message is enough for success: 1 sent and 2 blocked gives none. With 0 sent, 0
// scheduled and 2 blocked, the first blocked reason is given, or the general text when there is
// none.
std::optional<QString> SmsSend::refusalOf(const SendResult& result) {
    if (result.sent > 0 || result.scheduled > 0) {
        return std::nullopt;
    }
    if (result.blocked < 1) {
        return QStringLiteral("The message could not be sent.");
    }
    return result.firstBlockedReason().value_or(QStringLiteral("The message was blocked before sending."));
}

QCoro::Task<SendResult> SmsSend::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    const SendResult result =
        co_await step(repository->send(m_message.to, m_message.body, m_message.fromNumber, {}, m_message.scheduledFor));
    container().invalidate(smsThreadsProvider);
    if (const std::optional<QString> refusal = refusalOf(result)) {
        reporter().reportRefusalIfPageGone(*refusal, what());
    }
    co_return result;
}

}  // namespace zelmo
