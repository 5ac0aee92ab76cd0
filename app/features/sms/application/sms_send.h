#pragma once

#include "features/auth/application/session_job.h"
#include "features/sms/domain/send_result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A text sent (or scheduled) as a job of the session, whatever happens to the page that asked: the send,
// then the conversations read again so that the list shows the latest message. The result goes to the
// page while it lives; once it has gone, a failure or a refusal goes to the reporter (its window while
// the same session is shown, and the log).
class SmsSend final : public SessionJobOf<SendResult> {
public:
    struct Message {
        QString to;
        QString body;
        std::optional<QString> fromNumber = std::nullopt;
        std::optional<QDateTime> scheduledFor = std::nullopt;
    };

    SmsSend(state::ProviderContainer& container, ActionReporter reporter, Message message);

    // Why nothing went out, for a result that sent and scheduled nothing; none otherwise.
    static std::optional<QString> refusalOf(const SendResult& result);

private:
    QCoro::Task<SendResult> run() override;

    Message m_message;
};

}  // namespace zelmo
