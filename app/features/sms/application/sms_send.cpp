#include "features/sms/application/sms_send.h"

#include "features/auth/application/session_operations.h"
#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <exception>
#include <memory>

namespace zelmo {
namespace {

const QString kSending = QStringLiteral("Sending the message");

}  // namespace

std::optional<QString> SmsSend::refusalOf(const SendResult& result) {
    if (result.sent > 0 || result.scheduled > 0) {
        return std::nullopt;
    }
    if (result.blocked < 1) {
        return QStringLiteral("The message could not be sent.");
    }
    return result.firstBlockedReason().value_or(QStringLiteral("The message was blocked before sending."));
}

QCoro::Task<SendResult> SmsSend::send(state::ProviderContainer& container, ActionReporter reporter, Message message) {
    const std::shared_ptr<SessionOperation> operation = container.read(sessionOperationsProvider)->start(kSending);
    const std::shared_ptr<SmsRepository> repository = container.read(smsRepositoryProvider);
    SendResult result;
    try {
        QCoro::Task<SendResult> sending =
            repository->send(std::move(message.to), std::move(message.body), std::move(message.fromNumber), {}, message.scheduledFor);
        result = co_await operation->step(std::move(sending));
    } catch (...) {
        reporter.reportIfPageGone(std::current_exception(), kSending);
        throw;
    }
    container.invalidate(smsThreadsProvider);
    if (const std::optional<QString> refusal = refusalOf(result)) {
        reporter.reportRefusalIfPageGone(*refusal, kSending);
    }
    co_return result;
}

}  // namespace zelmo
