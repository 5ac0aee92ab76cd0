#pragma once

#include "features/email/application/email_providers.h"

#include "shared/providers/value_notifier.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>

namespace zelmo::email_templates {

// The category whose template the editor shows; kept for the whole run, also after the page is left.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedCategoryProvider;

}  // namespace zelmo::email_templates
