/*
 * Turns the JSON reply of a send into totals and a tally of refusal reasons. The totals come
 * straight from the reply, while the tally is built by walking its "results" items, so the two
 * need not add up to the same number.
 */
#include "features/sms/domain/send_result.h"

#include "core/data/row_reader.h"

#include <algorithm>

namespace zelmo {

SendResult SendResult::fromMap(const Json& reply) {
    SendResult result;
    if (!reply.is_object()) {
        return result;
    }
    const RowReader reader(reply, QStringLiteral("send-sms"));
    result.sent = reader.truncated("sent").value_or(0);
    result.blocked = reader.truncated("blocked").value_or(0);
    result.scheduled = reader.truncated("scheduled").value_or(0);
    result.warning = reader.text("warning");
    for (const RowReader& item : reader.objects("results")) {
        if (item.text("status") != QLatin1String("blocked")) {
            continue;
        }
        // Two items refused for "opted_out" and then one without a reason give {"opted_out", 2},
        // {"blocked", 1}. New reasons go to the back, which firstBlockedReason() relies on: here
        // it returns "opted_out".
        const QString reason = item.text("reason").value_or(QStringLiteral("blocked"));
        auto& reasons = result.blockedReasons;
        const auto it = std::find_if(reasons.begin(), reasons.end(),
                                     [&reason](const BlockedReason& r) { return r.reason == reason; });
        if (it == reasons.end()) {
            reasons.push_back({reason, 1});
        } else {
            ++it->count;
        }
    }
    return result;
}

std::optional<QString> SendResult::firstBlockedReason() const {
    return blockedReasons.empty() ? std::nullopt : std::optional(blockedReasons.front().reason);
}

}  // namespace zelmo
