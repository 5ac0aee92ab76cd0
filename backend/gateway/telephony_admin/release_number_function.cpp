/*
 * Releases one number in a fixed order: check the caller and the body, find the row, delete the
 * number at the provider, then mark the row. The refusals come before any provider request, so a
 * refused call changes nothing. When the row has no provider id, providerIdOf searches the
 * provider by phone number first.
 */
#include "telephony_admin/release_number_function.h"

#include <QUuid>

namespace zelmo::gateway {

QCoro::Task<HttpReply> ReleaseNumberFunction::invoke(FunctionCall call) {
    if (!m_store.isSuperAdmin(call.identity.userId())) {
        co_return error(403, "forbidden", QString::fromLatin1(NumberStore::kOnlySuperAdmins));
    }
    const Json id = call.body.value("phone_number_id", Json());
    // The is_string() test must stay first, since get<std::string>() throws on other kinds.
    // QUuid::fromString gives a null id for malformed text, so the all-zero UUID is refused as
    // well.
    if (!id.is_string() || QUuid::fromString(QString::fromStdString(id.get<std::string>())).isNull()) {
        co_return error(400, "invalid_phone_number_id", QStringLiteral("A phone number id is required."));
    }
    // Only the JSON boolean true passes: the string "true", the number 1 and a missing member are
    // all refused.
    if (call.body.value("confirm", Json()) != true) {
        co_return error(400, "not_confirmed", QStringLiteral("Releasing a number is permanent: send \"confirm\": true to go ahead."));
    }
    const std::optional<NumberStore::Stored> stored = m_store.byId(QString::fromStdString(id.get<std::string>()));
    if (!stored) {
        co_return error(404, "not_found", QStringLiteral("That phone number is not in this account."));
    }
    const HttpReply done = HttpReply::json(200, Json{{"message", "Number released."}});
    if (stored->status == QLatin1String("released")) {
        co_return done;
    }
    QString providerId = stored->providerId;
    if (providerId.isEmpty()) {
        QCoro::Task<QString> looking = providerIdOf(stored->phoneNumber);
        providerId = co_await std::move(looking);
    }
    if (!providerId.isEmpty()) {
        QCoro::Task<ProviderReply> releasing =
            m_provider.send("DELETE", QStringLiteral("/v2/phone_numbers/") + NumberProvider::encoded(providerId), nullptr, {404});
        co_await std::move(releasing);
    }
    // Marking comes after the provider call, so an exception from that call leaves the row with
    // its old status and the release can be tried again.
    m_store.markReleased(stored->id, call.identity.userId());
    co_return done;
}

QCoro::Task<QString> ReleaseNumberFunction::providerIdOf(QString phoneNumber) {
    QCoro::Task<ProviderReply> looking = m_provider.get(QStringLiteral("/v2/phone_numbers?filter%1=%2")
                                                            .arg(NumberProvider::encoded(QStringLiteral("[phone_number]")),
                                                                 NumberProvider::encoded(phoneNumber)));
    const ProviderReply reply = co_await std::move(looking);
    const Json body = reply.json();
    const Json data = body.is_object() ? body.value("data", Json()) : Json();
    for (const Json& entry : data.is_array() ? data : Json::array()) {
        const std::optional<ProviderNumber> number = ProviderNumber::fromJson(entry);
        // The filter's answer is not taken on faith: the entry must carry exactly this number and
        // a non-empty id.
        if (number && number->phoneNumber == phoneNumber && !number->providerId.isEmpty()) {
            co_return number->providerId;
        }
    }
    co_return QString();
}

}  // namespace zelmo::gateway
