/*
 * Maps one delivery-log row to an entry, where only the id is required and other absent columns
 * become defaults or stay empty.
 */
#include "features/email/domain/email_log_entry.h"

#include "core/data/row_reader.h"

namespace zelmo {

EmailLogEntry EmailLogEntry::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("email_logs"));
    EmailLogEntry entry;
    entry.id = reader.requiredText("id");
    entry.recipient = reader.text("recipient").value_or(QString());
    entry.status = DeliveryStatus::fromWire(reader.text("status"));
    entry.subject = reader.text("subject");
    entry.errorMessage = reader.text("error_message");
    // A row without an attempt number counts as the first try.
    entry.attempt = reader.truncated("attempt").value_or(1);
    entry.sentAt = reader.timestamp("sent_at");
    entry.createdAt = reader.timestamp("created_at");
    entry.bookingReference = reader.embeddedText("bookings", "reference");
    return entry;
}

}  // namespace zelmo
