#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

namespace state {
class ProviderBase;
}

// A message deleted as a job of the session: the delete, then the conversations read again, with `lists`,
// the page's own lists that showed the message.
class SmsMessageDelete final : public SessionJobOf<void> {
public:
    SmsMessageDelete(state::ProviderContainer& container, ActionReporter reporter, QString messageId,
                     std::vector<const state::ProviderBase*> lists);

private:
    QCoro::Task<> run() override;

    QString m_messageId;
    std::vector<const state::ProviderBase*> m_lists;
};

}  // namespace zelmo
