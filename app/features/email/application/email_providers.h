#pragma once

#include "features/email/data/email_repository.h"
#include "features/email/domain/email_log_entry.h"
#include "features/email/domain/email_template.h"
#include "features/email/domain/smtp_settings.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Made again only when the backend client changes (not on database revisions).
extern const state::Provider<std::shared_ptr<EmailRepository>> emailRepositoryProvider;

// Every confirmation template, by category name. Loads again when the signed-in profile changes and
// when a screen invalidates it; never disposed.
extern const state::FutureProvider<std::vector<EmailTemplate>> emailTemplatesProvider;

// The outgoing-mail settings row (none when it is missing), read after the backend refreshed its
// secret flags. Loads again when the signed-in profile changes and when a screen invalidates it.
extern const state::FutureProvider<std::optional<SmtpSettings>> smtpSettingsProvider;

namespace email_templates {

// The newest deliveries. Read once when first shown and kept for the run; "Try again" and a
// finished test e-mail read it again.
extern const state::FutureProvider<std::vector<EmailLogEntry>> logsProvider;

}  // namespace email_templates

}  // namespace zelmo
