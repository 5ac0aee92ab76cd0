/*
 * Reads the reply to an inbound call's registration, in which only the call log id is required.
 */
#include "features/softphone/domain/inbound_invitation.h"

#include "core/data/row_reader.h"

namespace zelmo {

InboundInvitation InboundInvitation::fromReply(const Json& reply, const QString& sentFromNumber) {
    const RowReader row(reply, QStringLiteral("register-inbound-invite"));
    InboundInvitation invitation;
    invitation.callLogId = row.requiredText("call_log_id");
    // Falls back to the number the caller sent, so the invitation has one even when the reply
    // omits it.
    invitation.fromNumber = row.text("from_number").value_or(sentFromNumber);
    if (const auto contact = row.object("contact")) {
        invitation.contactId = contact->text("id");
        invitation.contactName = contact->text("full_name");
    }
    return invitation;
}

}  // namespace zelmo
