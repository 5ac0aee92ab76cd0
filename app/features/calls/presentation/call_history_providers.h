#pragma once

#include "features/calls/domain/call_history_totals.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_status.h"
#include "shared/providers/value_notifier.h"
#include "shared/widgets/date_range.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The call history's filters. They live for the whole run, so leaving the page, coming back or
// signing in as someone else finds them as they were.
//
// Whether a super admin looks at everybody's calls (his own otherwise); others always see their own.
extern const state::NotifierProvider<ValueNotifier<bool>> historyShowAllCallsProvider;
// The one agent a super admin narrowed all calls to, by user id.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> historyAgentProvider;
// "inbound" or "outbound".
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> historyDirectionProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<CallStatus>>> historyStatusProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<DateRange>>> historyDateRangeProvider;
// The number search, as typed.
extern const state::NotifierProvider<ValueNotifier<QString>> historySearchProvider;

// Every call the filters select, newest first. Loads again when a filter that applies, the
// signed-in profile or the backend's data changes; empty while nobody is signed in.
extern const state::FutureProvider<std::vector<CallLog>> callHistoryProvider;
// The figures of the same calls, counted by the server; zero while nobody is signed in.
extern const state::FutureProvider<CallHistoryTotals> callHistoryTotalsProvider;

}  // namespace zelmo
