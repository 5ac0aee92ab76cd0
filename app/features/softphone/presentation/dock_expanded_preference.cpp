#include "features/softphone/presentation/dock_expanded_preference.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/preferences_store_provider.h"

#include <QUrl>

namespace zelmo {
namespace {

// The key of the signed-in user's choice; none without a user. The id is encoded, so that whatever
// it holds it names one key and never a group of the file.
std::optional<QString> keyFor(state::ProviderContainer& container) {
    const std::optional<Profile> profile = container.read(currentProfileProvider);
    if (!profile || profile->id().isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("softphoneDock/expanded-") + QString::fromLatin1(QUrl::toPercentEncoding(profile->id()));
}

}  // namespace

std::optional<bool> DockExpandedPreference::read(state::ProviderContainer& container) {
    PreferencesStore* store = container.read(preferencesStoreProvider);
    const std::optional<QString> key = keyFor(container);
    return store && key ? store->boolean(*key) : std::nullopt;
}

void DockExpandedPreference::write(state::ProviderContainer& container, bool expanded) {
    PreferencesStore* store = container.read(preferencesStoreProvider);
    if (const std::optional<QString> key = keyFor(container); store && key) {
        store->setBoolean(*key, expanded);
    }
}

}  // namespace zelmo
