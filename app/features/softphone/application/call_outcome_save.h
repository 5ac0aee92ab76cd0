#pragma once

#include "features/contacts/domain/contact_status.h"
#include "features/softphone/domain/call_disposition.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// The outcome of a call saved as one action of the session, whatever happens to the dialog that asked:
// the write, then the due callbacks read again, so that a callback set here is on the dashboard's
// "Callbacks due" and the dock's list at once. The lists of calls, contacts and leads follow the
// database's revision by themselves.
class CallOutcomeSave {
public:
    CallOutcomeSave() = delete;

    struct Outcome {
        QString callLogId;
        CallDisposition disposition;
        std::optional<QString> notes = std::nullopt;
        std::optional<QDateTime> callbackAt = std::nullopt;
        std::optional<ContactStatus> contactStatus = std::nullopt;
    };

    static QCoro::Task<> save(state::ProviderContainer& container, Outcome outcome);
};

}  // namespace zelmo
