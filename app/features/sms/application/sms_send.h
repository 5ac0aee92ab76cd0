#pragma once

#include "core/notifications/action_reporter.h"
#include "features/sms/domain/send_result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// A text sent (or scheduled) as one action of the session, whatever happens to the page that asked: the
// send, then the conversations read again so that the list shows the latest message. The outcome goes to
// the page while it lives; once it has gone, a failure or a refusal goes to `reporter` (its window while
// the same session is shown, and the log).
class SmsSend {
public:
    SmsSend() = delete;

    struct Message {
        QString to;
        QString body;
        std::optional<QString> fromNumber = std::nullopt;
        std::optional<QDateTime> scheduledFor = std::nullopt;
    };

    static QCoro::Task<SendResult> send(state::ProviderContainer& container, ActionReporter reporter, Message message);

    // Why nothing went out, for a result that sent and scheduled nothing; none otherwise.
    static std::optional<QString> refusalOf(const SendResult& result);
};

}  // namespace zelmo
