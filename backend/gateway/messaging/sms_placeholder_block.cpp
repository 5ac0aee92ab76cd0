/*
 * Asks MergeTemplate which placeholders a text still holds and words them as the refusal that
 * SmsSender::send returns before it stores anything.
 */
#include "messaging/sms_placeholder_block.h"

#include "bookings/merge_template.h"

namespace zelmo::gateway {

std::optional<QString> SmsPlaceholderBlock::reason(const QString& body) {
    const QStringList keys = MergeTemplate::placeholderKeys(body);
    if (keys.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("The message still holds %1: fill in or remove each before sending.").arg(MergeTemplate::listed(keys));
}

}  // namespace zelmo::gateway
