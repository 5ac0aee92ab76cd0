#pragma once

#include "features/email/domain/smtp_settings.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <optional>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class EmailLogList;
class ReloadFailureLine;
class SmtpSettingsForm;

// "/smtp-settings": the one set of outgoing-mail settings, whether they can send, a test e-mail to
// the signed-in user, and the recent deliveries. The mail password is never handled here.
class SmtpSettingsScreen : public QWidget {
    Q_OBJECT
public:
    SmtpSettingsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // What the page shows above the log: the placeholder, the failure, the missing-row state or the form.
    QWidget* content() const { return m_content; }
    // The form, once the row has been read.
    SmtpSettingsForm* form() const { return m_form; }
    EmailLogList* logList() const { return m_logs; }

private:
    void show(const state::AsyncValue<std::optional<SmtpSettings>>& settings);

    state::ProviderContainer& m_container;
    ReloadFailureLine* m_failureLine;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    SmtpSettingsForm* m_form = nullptr;
    EmailLogList* m_logs;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
