/*
 * Buys a phone number in fixed steps: look up the offer, claim a row for it, place the order,
 * complete the row. The claim comes before the order so that of two purchases of one number just
 * one reaches the provider. The store's calls each finish before the next await, so no database
 * transaction stays open while the provider is waited for. Refusals found here are returned as
 * replies; the provider's failures travel as FunctionFailure.
 */
#include "telephony_admin/buy_number_function.h"

#include "functions/function_failure.h"
#include "records/phone_number_check.h"

namespace zelmo::gateway {

// The call is taken by value, so its body and identity live in the coroutine across the awaits.
QCoro::Task<HttpReply> BuyNumberFunction::invoke(FunctionCall call) {
    if (!m_store.isSuperAdmin(call.identity.userId())) {
        co_return error(403, "forbidden", QString::fromLatin1(NumberStore::kOnlySuperAdmins));
    }
    const Json number = call.body.value("phone_number", Json());
    // A missing or non-string value becomes empty text instead of an exception from get().
    const QString phoneNumber = number.is_string() ? QString::fromStdString(number.get<std::string>()).trimmed() : QString();
    if (!PhoneNumberCheck::isDialable(phoneNumber)) {
        co_return error(400, "invalid_phone_number", QStringLiteral("Not a dialable number: enter a valid number in E.164 form, such as +12125550123."));
    }
    const HttpReply held = error(409, "already_owned", QStringLiteral("That phone number is already in this account."));
    // Spares the provider a question for a number already held; the claim below is what decides.
    if (m_store.holds(phoneNumber)) {
        co_return held;
    }
    // Comes after the check above, so a number already held answers 409 even without a key.
    if (!m_provider.keySet()) {
        throw NumberProvider::keyMissing();
    }
    QCoro::Task<ProviderNumber> looking = offer(phoneNumber);
    const ProviderNumber offered = co_await std::move(looking);
    const NumberStore::Settings settings = m_store.settings();
    const std::optional<NumberStore::Claim> claim = m_store.claim(offered);
    // Checked again: another purchase of the number may have begun while the provider was asked.
    if (!claim) {
        co_return held;
    }
    QCoro::Task<ProviderNumber> ordering = order(offered, settings, *claim);
    const ProviderNumber bought = co_await std::move(ordering);
    m_store.complete(claim->id, bought, call.identity.userId());
    co_return HttpReply::json(200, Json{{"message", QStringLiteral("Purchased %1.").arg(phoneNumber).toStdString()},
                                        {"phone_number_id", claim->id.toStdString()},
                                        {"phone_number", phoneNumber.toStdString()}});
}

QCoro::Task<ProviderNumber> BuyNumberFunction::offer(QString phoneNumber) {
    // The three-argument arg() is needed: it fills all places at once. Chained calls would take
    // the "%2" in an encoded "+" ("%2B12125550123") for a place of their own.
    QCoro::Task<ProviderReply> looking = m_provider.get(
        QStringLiteral("/v2/available_phone_numbers?filter%1=%2&filter%3=1")
            .arg(NumberProvider::encoded(QStringLiteral("[phone_number][contains]")), NumberProvider::encoded(phoneNumber),
                 NumberProvider::encoded(QStringLiteral("[limit]"))));
    const ProviderReply reply = co_await std::move(looking);
    const Json body = reply.json();
    const Json data = body.is_object() ? body.value("data", Json()) : Json();
    for (const Json& entry : data.is_array() ? data : Json::array()) {
        std::optional<ProviderNumber> number = ProviderNumber::fromJson(entry);
        // The filter asks for numbers that contain the text, so a match must still be compared
        // whole.
        if (number && number->phoneNumber == phoneNumber) {
            co_return *number;
        }
    }
    throw FunctionFailure(422, "not_available", QStringLiteral("That number is no longer available. Search again."));
}

QCoro::Task<ProviderNumber> BuyNumberFunction::order(ProviderNumber offered, NumberStore::Settings settings, NumberStore::Claim claim) {
    Json request{{"phone_numbers", Json::array({Json{{"phone_number", offered.phoneNumber.toStdString()}}})}};
    if (settings.connectionId) {
        request["connection_id"] = settings.connectionId->toStdString();
    }
    if (settings.messagingProfileId) {
        request["messaging_profile_id"] = settings.messagingProfileId->toStdString();
    }
    ProviderReply reply;
    try {
        QCoro::Task<ProviderReply> ordering = m_provider.send("POST", QStringLiteral("/v2/number_orders"), request);
        reply = co_await std::move(ordering);
    } catch (const FunctionFailure& failure) {
        // Without an answer the order may still have gone through: the row stays "pending" for the
        // next sync. A refusal means nothing was bought.
        if (failure.status() != 502 || failure.code() == "api_key_refused") {
            // Reached for a 422 refusal, a refused key (502 with its own code) and a missing key
            // (503), but not for a provider that did not respond.
            m_store.abandon(claim);
        }
        throw;
    }
    const Json body = reply.json();
    const Json data = body.is_object() ? body.value("data", Json()) : Json();
    const Json ordered = data.is_object() ? data.value("phone_numbers", Json()) : Json();
    // Starts from the offer, so price, type and abilities carry over. If the reply names no id,
    // the one in the offer stays.
    ProviderNumber bought = offered;
    bought.connectionId = settings.connectionId;
    bought.messagingProfileId = settings.messagingProfileId;
    if (ordered.is_array() && !ordered.empty() && ordered[0].is_object() && ordered[0].value("id", Json()).is_string()) {
        bought.providerId = QString::fromStdString(ordered[0]["id"].get<std::string>());
    }
    co_return bought;
}

}  // namespace zelmo::gateway
