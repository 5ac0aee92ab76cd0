/*
 * Dispatches a super admin's diagnostic request to one of four answers. `whoami` is built from the
 * configured base alone, while the others question the provider through `m_provider`. The two
 * check actions gather `Check` entries in the order the checks run, use `resource` to look up what
 * the settings point at, and pass the list to `resultsJson`. A `FunctionFailure` from the provider
 * becomes a failed entry there, but leaves `balance` as an exception.
 */
#include "telephony_admin/telnyx_diagnostics_function.h"

#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// Both names are the last path segment of a webhook address. `whoami` and `verifyWebhook` share
// them, so the address shown to people and the address expected at the provider stay the same.
constexpr const char* kVoiceWebhook = "telnyx-voice-webhook";
constexpr const char* kSmsWebhook = "telnyx-sms-webhook";

// A body that is not an object, or has no "data", gives a null Json. The object test comes first
// because `value` throws on any other kind of Json.
Json dataOf(const ProviderReply& reply) {
    const Json body = reply.json();
    return body.is_object() ? body.value("data", Json()) : Json();
}

// Absent, null and non-string members all read as an empty string. A null `object` is accepted
// too, so the empty result of a failed `resource` call can be passed in unchecked.
QString textOf(const Json& object, const char* key) {
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

QCoro::Task<HttpReply> TelnyxDiagnosticsFunction::invoke(FunctionCall call) {
    if (!m_store.isSuperAdmin(call.identity.userId())) {
        co_return error(403, "forbidden", QString::fromLatin1(NumberStore::kOnlySuperAdmins));
    }
    // Kept as Json instead of being converted to text: a missing or non-string action equals none
    // of the literals below and ends in the 400 at the bottom.
    const Json action = call.body.value("action", Json());
    if (action == "whoami") {
        co_return HttpReply::json(200, Json{{"voice_webhook_url", webhookUrl(kVoiceWebhook).toStdString()},
                                            {"sms_webhook_url", webhookUrl(kSmsWebhook).toStdString()}});
    }
    if (action == "balance") {
        QCoro::Task<HttpReply> asking = balance();
        co_return co_await std::move(asking);
    }
    if (action == "test_connection") {
        QCoro::Task<HttpReply> testing = testConnection();
        co_return co_await std::move(testing);
    }
    if (action == "verify_webhook") {
        QCoro::Task<HttpReply> verifying = verifyWebhook();
        co_return co_await std::move(verifying);
    }
    co_return error(400, "invalid_action", QStringLiteral("Unknown action. Use whoami, balance, test_connection or verify_webhook."));
}

QCoro::Task<HttpReply> TelnyxDiagnosticsFunction::balance() {
    QCoro::Task<ProviderReply> asking = m_provider.get(QStringLiteral("/v2/balance"));
    const ProviderReply reply = co_await std::move(asking);
    const Json data = dataOf(reply);
    Json answer = Json::object();
    for (const char* key : {"balance", "credit_limit", "currency"}) {
        // A missing member becomes null in the answer. For example, "balance": "12.50" without a
        // "credit_limit" answers "12.50" and null, whereas a numeric 12.5 fails the whole request.
        const Json value = data.is_object() ? data.value(key, Json()) : Json();
        // Amounts stay text, as the provider gives them; a number would lose how it was written.
        if (!value.is_string() && !value.is_null()) {
            throw NumberProvider::notResponding();
        }
        answer[key] = value;
    }
    co_return HttpReply::json(200, answer);
}

// Works in stages, each pointless without the one before. The reply holds one entry when no key is
// set, two when the balance request fails, and five once the three configured resources have been
// looked up.
QCoro::Task<HttpReply> TelnyxDiagnosticsFunction::testConnection() {
    std::vector<Check> checks;
    const bool keySet = m_provider.keySet();
    checks.push_back({"API key set", keySet, keySet ? QStringLiteral("TELNYX_API_KEY is set on the server.")
                                                    : QStringLiteral("TELNYX_API_KEY is not set on the server.")});
    if (!keySet) {
        co_return HttpReply::json(200, Json{{"results", resultsJson(checks)}});
    }
    try {
        QCoro::Task<ProviderReply> asking = m_provider.get(QStringLiteral("/v2/balance"));
        // The reply itself is not looked at. The check passes when `get` returns without throwing
        // a `FunctionFailure`.
        co_await std::move(asking);
        checks.push_back({"API key accepted", true, QStringLiteral("Telnyx accepted the API key.")});
    } catch (const FunctionFailure& failure) {
        checks.push_back({"API key accepted", false, failure.message()});
        co_return HttpReply::json(200, Json{{"results", resultsJson(checks)}});
    }
    const NumberStore::Settings settings = m_store.settings();
    // The label serves twice: as the check's name and, in lower case, inside the "not found"
    // sentence, e.g. "Telnyx has no messaging profile with this id."
    const std::tuple<const char*, const char*, std::optional<QString>> resources[] = {
        {"Credential connection", "credential_connections", settings.connectionId},
        {"Messaging profile", "messaging_profiles", settings.messagingProfileId},
        {"Outbound voice profile", "outbound_voice_profiles", settings.outboundVoiceProfileId}};
    // A failed lookup does not end the loop, so one bad id still leaves the other resources
    // checked.
    for (const auto& [label, collection, id] : resources) {
        QCoro::Task<std::pair<Json, QString>> finding =
            resource(QLatin1String(collection), id, QStringLiteral("Telnyx has no %1 with this id.").arg(QString::fromLatin1(label).toLower()));
        const auto [found, problem] = co_await std::move(finding);
        // One line serves all three collections: "connection_name" wins when it has text,
        // otherwise "name" is used, and both may be empty.
        const QString name = textOf(found, "connection_name").isEmpty() ? textOf(found, "name") : textOf(found, "connection_name");
        // `*id` is read only when `problem` is empty, and `resource` always reports a problem for
        // an unset id. Id "123" named "Main" shows as "123 (Main)", and without a name as "123".
        checks.push_back({label, problem.isEmpty(), problem.isEmpty() ? (name.isEmpty() ? *id : *id + QStringLiteral(" (") + name + QLatin1Char(')'))
                                                                      : problem});
    }
    co_return HttpReply::json(200, Json{{"results", resultsJson(checks)}});
}

// A missing signing key does not stop this one, since comparing addresses does not need it. The
// reply therefore has three entries whether or not the key is set.
QCoro::Task<HttpReply> TelnyxDiagnosticsFunction::verifyWebhook() {
    std::vector<Check> checks;
    const bool signingKey = m_secrets.isSet(SecretStore::kTelnyxWebhookKey);
    checks.push_back({"Webhook signing key set", signingKey,
                      signingKey ? QStringLiteral("TELNYX_WEBHOOK_KEY is set on the server.")
                                 : QStringLiteral("TELNYX_WEBHOOK_KEY is not set: every webhook is refused.")});
    const NumberStore::Settings settings = m_store.settings();
    // The fourth element is the member that holds the address, which differs between the two
    // collections: "webhook_event_url" for the connection, "webhook_url" for the messaging
    // profile.
    const std::tuple<const char*, const char*, std::optional<QString>, const char*, const char*> targets[] = {
        {"Voice webhook URL", "credential_connections", settings.connectionId, "webhook_event_url", kVoiceWebhook},
        {"SMS webhook URL", "messaging_profiles", settings.messagingProfileId, "webhook_url", kSmsWebhook}};
    for (const auto& [label, collection, id, key, function] : targets) {
        const QString expected = webhookUrl(function);
        QCoro::Task<std::pair<Json, QString>> finding =
            resource(QLatin1String(collection), id, QStringLiteral("Telnyx has no resource with the id in the settings."));
        const auto [found, problem] = co_await std::move(finding);
        const QString actual = textOf(found, key);
        // The problem is tested first because a failed lookup also leaves `actual` empty, and
        // would otherwise be reported as "no address" instead of with its real reason. The
        // comparison after it is exact, so a trailing slash alone counts as a different address.
        if (!problem.isEmpty()) {
            checks.push_back({label, false, problem});
        } else if (actual == expected) {
            checks.push_back({label, true, expected});
        } else {
            // Both texts go into one `arg` call, which fills the markers in a single pass. With
            // chained calls, a "%20" inside the provider's address could be taken for a marker.
            checks.push_back({label, false,
                              QStringLiteral("Telnyx sends to %1; expected %2.")
                                  .arg(actual.isEmpty() ? QStringLiteral("no address") : actual, expected)});
        }
    }
    co_return HttpReply::json(200, Json{{"checks", resultsJson(checks)}});
}

// Success is told by an empty second element, not by the first, which is also null when a good
// reply carries no "data". The parameters are taken by value so that the coroutine's frame owns
// them while it is suspended.
QCoro::Task<std::pair<Json, QString>> TelnyxDiagnosticsFunction::resource(QString collection, std::optional<QString> id, QString missing) {
    if (!id) {
        co_return std::pair{Json(), QStringLiteral("Not configured in the settings.")};
    }
    try {
        // Passing 404 lets that status come back as a reply, so it can be given the caller's own
        // sentence. Failures that are thrown are reported with their own message.
        QCoro::Task<ProviderReply> asking =
            m_provider.get(QStringLiteral("/v2/%1/%2").arg(collection, NumberProvider::encoded(*id)), {404});
        const ProviderReply reply = co_await std::move(asking);
        if (reply.status == 404) {
            co_return std::pair{Json(), missing};
        }
        co_return std::pair{dataOf(reply), QString()};
    } catch (const FunctionFailure& failure) {
        co_return std::pair{Json(), failure.message()};
    }
}

Json TelnyxDiagnosticsFunction::resultsJson(const std::vector<Check>& checks) {
    // Starts as an array so that an empty list would still be written as [] and not as null.
    Json results = Json::array();
    for (const Check& check : checks) {
        results.push_back(Json{{"name", check.name}, {"ok", check.ok}, {"detail", check.detail.toStdString()}});
    }
    return results;
}

}  // namespace zelmo::gateway
