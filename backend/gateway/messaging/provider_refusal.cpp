/*
 * Turns a provider's error reply into one sentence for a person, which SmsSender stores with the
 * refused message.
 */
#include "messaging/provider_refusal.h"

namespace zelmo::gateway {

QString ProviderRefusal::text(const ProviderReply& reply) {
    const Json body = reply.json();
    // value() throws on JSON that is not an object, hence the checks before each lookup; a reply
    // of another shape ends at the sentence with the status alone.
    const Json errors = body.is_object() ? body.value("errors", Json()) : Json();
    if (errors.is_array() && !errors.empty() && errors[0].is_object()) {
        for (const char* key : {"detail", "title"}) {
            const Json text = errors[0].value(key, Json());
            if (text.is_string() && !text.get<std::string>().empty()) {
                return QStringLiteral("The provider refused the message (%1): %2")
                    .arg(reply.status)
                    .arg(QString::fromStdString(text.get<std::string>()));
            }
        }
    }
    return QStringLiteral("The provider refused the message (%1).").arg(reply.status);
}

}  // namespace zelmo::gateway
