/*
 * Builds a conversation from its row and folds the embedded contact into a name and a single
 * opt-out flag. The id and both numbers are required; the rest may be missing.
 */
#include "features/sms/domain/sms_thread.h"

#include "core/data/row_reader.h"

namespace zelmo {

SmsThread SmsThread::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("sms_threads"));
    SmsThread thread;
    thread.id = reader.requiredText("id");
    thread.ourNumber = reader.requiredText("our_number");
    thread.contactNumber = reader.requiredText("contact_number");
    // Read for their type only: a row holding something else there is not a thread row.
    reader.text("contact_id");
    reader.text("assigned_user_id");
    thread.lastMessageAt = reader.timestamp("last_message_at");
    thread.lastMessagePreview = reader.text("last_message_preview");
    thread.unreadCount = reader.truncated("unread_count").value_or(0);
    // Without an embedded contact the name stays empty and optedOut stays false.
    if (const auto contact = reader.object("contact")) {
        thread.contactName = contact->text("full_name");
        // One true flag is enough, and a missing flag counts as false.
        thread.optedOut = contact->boolean("sms_opted_out").value_or(false) || contact->boolean("is_dnc").value_or(false);
    }
    return thread;
}

}  // namespace zelmo
