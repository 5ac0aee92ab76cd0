#pragma once

#include "features/auth/application/session_job.h"

#include "base/json.h"

#include <QCoroTask>

namespace zelmo {

// The account's numbers brought over from the telephony provider, as a job of the session. Its result is
// the sync's whole reply (an empty object for none).
class PhoneNumberSync final : public SessionJobOf<Json> {
public:
    PhoneNumberSync(state::ProviderContainer& container, ActionReporter reporter);

private:
    QCoro::Task<Json> run() override;
};

}  // namespace zelmo
