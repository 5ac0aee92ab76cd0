#pragma once

#include "features/email/domain/email_log_entry.h"

#include "shared/providers/value_notifier.h"
#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::email_templates {

// The category whose template the editor shows; kept for the whole run, also after the page is left.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedCategoryProvider;

// The newest deliveries. Read once when first shown and kept for the run; "Try again" and a
// finished test e-mail read it again.
extern const state::FutureProvider<std::vector<EmailLogEntry>> logsProvider;

}  // namespace zelmo::email_templates
