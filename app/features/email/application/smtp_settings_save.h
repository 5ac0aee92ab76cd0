#pragma once

#include "features/auth/application/session_job.h"
#include "features/email/data/email_repository.h"

#include <QCoroTask>

namespace zelmo {

// The outgoing-mail settings saved, as a job of the session: the save, then the settings read again,
// also when the form is gone by then.
class SmtpSettingsSave final : public SessionJobOf<void> {
public:
    SmtpSettingsSave(state::ProviderContainer& container, ActionReporter reporter, SmtpSettingsInput input);

private:
    QCoro::Task<> run() override;

    SmtpSettingsInput m_input;
};

}  // namespace zelmo
