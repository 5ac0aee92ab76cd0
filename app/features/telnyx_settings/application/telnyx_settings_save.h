#pragma once

#include "features/auth/application/session_job.h"
#include "features/telnyx_settings/domain/telnyx_settings.h"

#include <QCoroTask>

namespace zelmo {

// The telephony settings saved as a job of the session: the save, then the settings row read again, also
// when the form is gone by then.
class TelnyxSettingsSave final : public SessionJobOf<void> {
public:
    TelnyxSettingsSave(state::ProviderContainer& container, ActionReporter reporter, TelnyxSettings settings);

private:
    QCoro::Task<> run() override;

    TelnyxSettings m_settings;
};

}  // namespace zelmo
