#pragma once

#include "features/contacts/domain/contact_status.h"
#include "features/softphone/domain/call_disposition.h"
#include "features/softphone/domain/due_callback.h"
#include "shared/providers/session_client_provider.h"

#include "base/clock.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Call outcomes and the callbacks they schedule. Callbacks are only ever created by the backend
// procedure that saves an outcome; here they are listed and completed. Failures leave as AppFailure.
class DispositionRepository {
public:
    explicit DispositionRepository(supabase::SupabaseClient& client, const Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}

    // The active outcomes in their configured order.
    QCoro::Task<std::vector<CallDisposition>> list();
    // Records `disposition` (by its label) for the call log, with the optional notes, callback time
    // and new contact status; absent ones go to the procedure as nulls.
    QCoro::Task<> save(QString callLogId, CallDisposition disposition, std::optional<QString> notes,
                       std::optional<QDateTime> callbackAt, std::optional<ContactStatus> contactStatus);
    // Every pending callback of every user, the most overdue first and then the soonest due.
    QCoro::Task<std::vector<DueCallback>> dueCallbacks();
    QCoro::Task<> completeCallback(QString id);

private:
    supabase::SupabaseClient& m_client;
    const Clock& m_clock;
};

inline const state::Provider<std::shared_ptr<DispositionRepository>> dispositionRepositoryProvider{
    "dispositionRepository",
    [](state::Ref& ref) { return std::make_shared<DispositionRepository>(*ref.watch(sessionClientProvider)); }};

// Loaded once, on first read, and kept (or kept failed) for the rest of the run.
extern const state::FutureProvider<std::vector<CallDisposition>> dispositionsProvider;

}  // namespace zelmo
