#pragma once

#include "features/telnyx_settings/domain/billing_entry.h"
#include "features/telnyx_settings/domain/diagnostic_result.h"
#include "features/telnyx_settings/domain/telnyx_balance.h"
#include "features/telnyx_settings/domain/telnyx_settings.h"
#include "features/telnyx_settings/domain/webhook_urls.h"

#include "base/json.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// The telephony account: its settings row, the provider's view of it through the diagnostics
// function, the re-reading of the numbers and a billing history made from this system's own tables.
// The provider's keys stay on the server; the row only says whether they are set.
class TelnyxSettingsRepository {
public:
    explicit TelnyxSettingsRepository(supabase::SupabaseClient& client) : m_client(client) {}

    // Refreshes the server's key flags first (a failure there is ignored); no row gives the defaults.
    // Failures are AppFailure.
    QCoro::Task<TelnyxSettings> load();
    // Inserts the row when it has no id, else updates that row and throws AppFailure "That record no
    // longer exists." when the update matched none. Always sends "updated_by".
    QCoro::Task<> save(TelnyxSettings settings);

    // The four diagnostics actions. A reply of the wrong shape throws the type error itself.
    QCoro::Task<WebhookUrls> webhookUrls();
    QCoro::Task<TelnyxBalance> balance();
    QCoro::Task<std::vector<DiagnosticResult>> testConnection();
    QCoro::Task<std::vector<DiagnosticResult>> verifyWebhook();

    // The numbers' purchases, messages and calls that cost something, newest first, at most 150.
    // Every charge recorded (numbers' monthly costs, texts and calls), newest first, read past the
    // server's row cap; the dialog shows it a page at a time.
    QCoro::Task<std::vector<BillingEntry>> billingHistory();
    // The sync's whole reply (an empty object for none).
    QCoro::Task<Json> syncNumbers();

private:
    QCoro::Task<Json> _invoke(QString action);
    QCoro::Task<std::vector<DiagnosticResult>> results(QString action, const char* key);

    supabase::SupabaseClient& m_client;
};

}  // namespace zelmo
