#pragma once

#include "features/auth/application/session_job.h"
#include "features/sms/domain/send_result.h"
#include "features/sms/domain/sms_message.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

namespace state {
class ProviderBase;
}

// A message that failed sent again as a job of the session: the send, then the conversations read again,
// with `lists`, the page's own lists that show the message's state.
class SmsMessageRetry final : public SessionJobOf<SendResult> {
public:
    SmsMessageRetry(state::ProviderContainer& container, ActionReporter reporter, SmsMessage message,
                    std::vector<const state::ProviderBase*> lists);

private:
    QCoro::Task<SendResult> run() override;

    SmsMessage m_message;
    std::vector<const state::ProviderBase*> m_lists;
};

}  // namespace zelmo
