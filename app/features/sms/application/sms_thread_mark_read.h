#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

namespace state {
class ProviderBase;
}

// A conversation marked read up to the message shown last, as a job of the session: the mark, then `lists`,
// the page's lists that count the unread, read again.
class SmsThreadMarkRead final : public SessionJobOf<void> {
public:
    SmsThreadMarkRead(state::ProviderContainer& container, ActionReporter reporter, QString threadId, QString shownThrough,
                      std::vector<const state::ProviderBase*> lists);

private:
    QCoro::Task<> run() override;

    QString m_threadId;
    QString m_shownThrough;
    std::vector<const state::ProviderBase*> m_lists;
};

}  // namespace zelmo
