#pragma once

#include "features/audit/domain/audit_entry.h"

#include "shared/providers/value_notifier.h"
#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::audit {

// The audit log's filters, kept for the whole run (also after the page is left).
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> areaFilterProvider;
extern const state::NotifierProvider<ValueNotifier<QString>> actionSearchProvider;
extern const state::NotifierProvider<ValueNotifier<bool>> sensitiveOnlyProvider;

// Every entry matching the area and the action search, newest first, then only the sensitive ones
// among them when asked. Read again when a filter changes, on "Refresh" and "Try again"; not on database
// revisions.
extern const state::FutureProvider<std::vector<AuditEntry>> auditEntriesProvider;

}  // namespace zelmo::audit
