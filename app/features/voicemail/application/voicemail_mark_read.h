#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// A voicemail marked read once opened, as a job of the session. It reports nothing: a message that stays
// unread is marked again when next opened.
class VoicemailMarkRead final : public SessionJobOf<void> {
public:
    VoicemailMarkRead(state::ProviderContainer& container, ActionReporter reporter, QString voicemailId);

private:
    QCoro::Task<> run() override;

    QString m_voicemailId;
};

}  // namespace zelmo
