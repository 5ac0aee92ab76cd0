/*
 * Runs the number sync as a session job whose result is the repository's reply, awaited through
 * step().
 */
#include "features/telnyx_settings/application/phone_number_sync.h"

#include "features/telnyx_settings/application/telnyx_settings_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PhoneNumberSync::PhoneNumberSync(state::ProviderContainer& container, ActionReporter reporter)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Syncing the numbers")) {}

QCoro::Task<Json> PhoneNumberSync::run() {
    // Held for the whole job, so the repository outlives the sync call that uses it.
    const std::shared_ptr<TelnyxSettingsRepository> repository = container().read(telnyxSettingsRepositoryProvider);
    co_return co_await step(repository->syncNumbers());
}

}  // namespace zelmo
