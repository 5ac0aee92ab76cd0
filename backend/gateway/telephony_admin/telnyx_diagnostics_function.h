#pragma once

#include "functions/edge_function.h"
#include "secrets/secret_store.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

namespace zelmo::gateway {

// "telnyx-diagnostics" {"action"}: the telephony account seen from the server. Super admins only.
// - "whoami": {"voice_webhook_url", "sms_webhook_url"}, this gateway's addresses of
//   "telnyx-voice-webhook" and "telnyx-sms-webhook";
// - "balance": {"balance", "credit_limit", "currency"} as the provider's texts;
// - "test_connection": {"results": [{"name", "ok", "detail"}]}: the key is set, the provider accepts
//   it, and the settings' credential connection, messaging profile and outbound voice profile exist;
// - "verify_webhook": {"checks": [...]}: the signing key is set, and the connection's and the
//   messaging profile's webhook addresses at the provider are ours.
// A check that fails is a result, not an error.
class TelnyxDiagnosticsFunction final : public EdgeFunction {
public:
    // `functionsUrl` is this gateway's base for functions, e.g. "https://host/functions/v1".
    TelnyxDiagnosticsFunction(NumberStore& store, NumberProvider& provider, const SecretStore& secrets, QString functionsUrl)
        : m_store(store), m_provider(provider), m_secrets(secrets), m_functionsUrl(std::move(functionsUrl)) {}

    QString name() const override { return QStringLiteral("telnyx-diagnostics"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    struct Check {
        std::string name;
        bool ok = false;
        QString detail;
    };

    QCoro::Task<HttpReply> balance();
    QCoro::Task<HttpReply> testConnection();
    QCoro::Task<HttpReply> verifyWebhook();
    // One of the account's resources by id ("credential_connections", …): its data, or a failed
    // check's detail.
    QCoro::Task<std::pair<Json, QString>> resource(QString collection, std::optional<QString> id, QString missing);
    QString webhookUrl(const char* function) const { return m_functionsUrl + QLatin1Char('/') + QLatin1String(function); }
    static Json resultsJson(const std::vector<Check>& checks);

    NumberStore& m_store;
    NumberProvider& m_provider;
    const SecretStore& m_secrets;
    QString m_functionsUrl;
};

}  // namespace zelmo::gateway
