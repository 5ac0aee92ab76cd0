#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

namespace state {
class ProviderBase;
}

// A scheduled message cancelled as a job of the session: the cancel, then `lists` (the page's lists that
// show the message) read again, also after a failure: a message that went out meanwhile shows its new state.
class SmsScheduledCancel final : public SessionJobOf<void> {
public:
    SmsScheduledCancel(state::ProviderContainer& container, ActionReporter reporter, QString messageId,
                       std::vector<const state::ProviderBase*> lists);

private:
    QCoro::Task<> run() override;

    void reread() override;

    QString m_messageId;
    std::vector<const state::ProviderBase*> m_lists;
};

}  // namespace zelmo
