/*
 * Copies which secrets are set from the secret store into the settings tables, and returns the
 * same flags as JSON. refresh() reads the store first, then updates the tables in one transaction,
 * so they change together. The API key itself goes into neither the tables nor the reply; at most
 * its last four characters are stored.
 */
#include "functions/secrets_status_function.h"

#include "db/transaction.h"

namespace zelmo::gateway {
namespace {

// Parameters are sent as text, which the statements cast with ::boolean.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

QCoro::Task<HttpReply> SecretsStatusFunction::invoke(FunctionCall) {
    co_return refresh();
}

HttpReply SecretsStatusFunction::refresh() {
    const bool smtpPassword = m_secrets.isSet(SecretStore::kSmtpPassword);
    const auto apiKey = m_secrets.read(SecretStore::kTelnyxApiKey);
    const bool webhookKey = m_secrets.isSet(SecretStore::kTelnyxWebhookKey);
    // Only a long key shows its last four characters; a short one would give too much of itself away.
    const std::optional<QByteArray> lastFour = apiKey && apiKey->size() > 8 ? std::optional(apiKey->right(4)) : std::nullopt;

    Transaction tx(m_connection, Identity::service(), false);
    SqlParams smtp;
    const QString passwordSet = smtp.add(flag(smtpPassword));
    // Rows change only when a flag does, so subscribers see no churn.
    tx.exec(QStringLiteral("update public.smtp_settings set password_set = %1::boolean "
                           "where password_set is distinct from %1::boolean")
                .arg(passwordSet),
            smtp);
    // to_regclass gives NULL for an absent table, so the check does not raise an error that would
    // abort the transaction.
    if (tx.exec(QStringLiteral("select to_regclass('public.telnyx_settings') is not null")).boolean(0, 0)) {
        SqlParams telnyx;
        const QString keySet = telnyx.add(flag(apiKey.has_value()));
        // No key, or one of 8 bytes or fewer, binds NULL and clears the column; a 9-byte key gives
        // its last 4.
        const QString four = telnyx.add(lastFour);
        const QString hookSet = telnyx.add(flag(webhookKey));
        tx.exec(QStringLiteral("update public.telnyx_settings set api_key_set = %1::boolean, api_key_last_four = %2, "
                               "webhook_key_set = %3::boolean where (api_key_set, api_key_last_four, webhook_key_set) "
                               "is distinct from (%1::boolean, %2::text, %3::boolean)")
                    .arg(keySet, four, hookSet),
                telnyx);
    }
    tx.commit();
    return HttpReply::json(200, Json{{"secrets",
                                      {{"smtp_password", smtpPassword},
                                       {"telnyx_api_key", apiKey.has_value()},
                                       {"telnyx_webhook_key", webhookKey}}}});
}

}  // namespace zelmo::gateway
