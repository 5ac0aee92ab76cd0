/*
 * Saves a copy of the settings taken at construction, so the job does not depend on the form that
 * started it.
 */
#include "features/telnyx_settings/application/telnyx_settings_save.h"

#include "features/telnyx_settings/application/telnyx_settings_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

TelnyxSettingsSave::TelnyxSettingsSave(state::ProviderContainer& container, ActionReporter reporter, TelnyxSettings settings)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the settings")), m_settings(std::move(settings)) {}

QCoro::Task<> TelnyxSettingsSave::run() {
    const std::shared_ptr<TelnyxSettingsRepository> repository = container().read(telnyxSettingsRepositoryProvider);
    co_await step(repository->save(m_settings));
    // Comes after the save so that the new read finds the written row; a save that throws skips
    // it.
    container().invalidate(telnyxSettingsProvider);
}

}  // namespace zelmo
