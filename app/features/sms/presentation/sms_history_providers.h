#pragma once

#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/sms_history_filter.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <vector>

namespace zelmo {

// The SMS history's choices and reads. All live for the whole run: leaving the page and coming
// back finds the filter, the search and the lists as they were until something reads them again.
extern const state::NotifierProvider<ValueNotifier<SmsHistoryFilter>> smsHistoryFilterProvider;
// The search, as typed.
extern const state::NotifierProvider<ValueNotifier<QString>> smsHistorySearchProvider;

// The listed messages, newest first, at most 400. Loads again on every change of the filter, the
// search or the signed-in profile, not on the backend's changes; empty while nobody is signed in.
extern const state::FutureProvider<std::vector<SmsMessage>> smsHistoryProvider;
// The cost of every message the user may read.
extern const state::FutureProvider<double> smsHistoryCostProvider;

}  // namespace zelmo
