#pragma once

#include "features/auth/application/session_job.h"
#include "features/calls/domain/call_log.h"

namespace zelmo {

// A supervisor ends someone's live call, then the board's call details read again.
class ActiveCallHangup final : public SessionJobOf<void> {
public:
    ActiveCallHangup(state::ProviderContainer& container, ActionReporter reporter, CallLog call);

private:
    QCoro::Task<> run() override;

    CallLog m_call;
};

}  // namespace zelmo
