#pragma once

#include "features/telnyx_settings/application/telnyx_balance_notifier.h"
#include "features/telnyx_settings/data/telnyx_settings_repository.h"
#include "features/telnyx_settings/domain/telnyx_settings.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"
#include "state/provider.h"

#include <memory>

namespace zelmo {

// Made again only when the backend client changes (not on database revisions).
extern const state::Provider<std::shared_ptr<TelnyxSettingsRepository>> telnyxSettingsRepositoryProvider;

// The settings row, read again when the signed-in profile changes and when invalidated.
extern const state::FutureProvider<TelnyxSettings> telnyxSettingsProvider;

// The top bar's balance (see TelnyxBalanceNotifier).
extern const state::AsyncNotifierProvider<TelnyxBalanceNotifier> telnyxBalanceProvider;

}  // namespace zelmo
