#pragma once

#include "features/auth/application/session_job.h"
#include "features/contacts/domain/contact_status.h"
#include "features/softphone/domain/call_disposition.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// The outcome of a call saved as a job of the session, whatever happens to the dialog that asked: the
// write, then the due callbacks and the leads read again, so that a callback set here is on the
// dashboard's "Callbacks due" and the dock's list at once, and the lead the outcome moved shows its new
// status and figures on the leads page. The lists of calls and contacts follow the database's revision.
class CallOutcomeSave final : public SessionJobOf<void> {
public:
    struct Outcome {
        QString callLogId;
        CallDisposition disposition;
        std::optional<QString> notes = std::nullopt;
        std::optional<QDateTime> callbackAt = std::nullopt;
        std::optional<ContactStatus> contactStatus = std::nullopt;
    };

    CallOutcomeSave(state::ProviderContainer& container, ActionReporter reporter, Outcome outcome);

private:
    QCoro::Task<> run() override;

    Outcome m_outcome;
};

}  // namespace zelmo
