#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// A call placed from the dial pad, as a job of the session: the dial, then the pad lowered, also when the
// call, shown while the dial ran, has already put the dock in the pad's place.
class CallDial final : public SessionJobOf<void> {
public:
    CallDial(state::ProviderContainer& container, ActionReporter reporter, QString number, std::optional<QString> fromNumber);

private:
    QCoro::Task<> run() override;

    QString m_number;
    std::optional<QString> m_fromNumber;
};

}  // namespace zelmo
