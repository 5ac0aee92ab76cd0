/*
 * Reads the reply to an outbound call registration; absent keys leave their fields empty.
 */
#include "features/softphone/domain/outbound_intent.h"

#include "core/data/row_reader.h"

namespace zelmo {

OutboundIntent OutboundIntent::fromReply(const Json& reply) {
    const RowReader row(reply, QStringLiteral("register-outbound-intent"));
    row.text("to_number");  // accepted but unused; still refused when mistyped
    OutboundIntent intent;
    intent.callLogId = row.text("call_log_id");
    intent.fromNumber = row.text("from_number").value_or(QString());
    if (const auto contact = row.object("contact")) {
        // The id is not kept, but reading it still refuses a reply in which it is mistyped.
        contact->text("id");
        intent.contactName = contact->text("full_name");
    }
    return intent;
}

}  // namespace zelmo
