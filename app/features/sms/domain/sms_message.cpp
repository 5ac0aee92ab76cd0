/*
 * Builds a message from one database row, column by column through a RowReader that checks the
 * JSON types. Only the id is required; the other columns fall back to a default or stay empty.
 */
#include "features/sms/domain/sms_message.h"

#include "core/data/row_reader.h"

namespace zelmo {

SmsMessage SmsMessage::fromMap(const Json& row, const Clock& clock) {
    const RowReader reader(row, QStringLiteral("sms_logs"));
    SmsMessage message;
    message.id = reader.requiredText("id");
    // Read for its type only: a row holding something else there is not a message row.
    reader.text("thread_id");
    message.direction = reader.text("direction").value_or(QStringLiteral("outbound"));
    message.fromNumber = reader.text("from_number").value_or(QString());
    message.toNumber = reader.text("to_number").value_or(QString());
    message.body = reader.text("body").value_or(QString());
    message.status = SmsStatus::fromWire(reader.text("status"));
    // The fallback is converted to local time like the other times here. The clock is asked for
    // every row, even one that has a "created_at", because value_or evaluates its argument first.
    message.createdAt = reader.timestamp("created_at").value_or(clock.now().toLocalTime());
    message.mediaUrls = reader.texts("media_urls");
    message.errorMessage = reader.text("error_message");
    // A row without a count reads as one segment, so the bubble shows no "seg" label for it.
    message.segments = reader.truncated("segments").value_or(1);
    message.cost = reader.decimal("cost");
    message.scheduledFor = reader.timestamp("scheduled_for");
    message.sentAt = reader.timestamp("sent_at");
    message.deliveredAt = reader.timestamp("delivered_at");
    message.agentName = reader.embeddedText("agent", "full_name");
    return message;
}

}  // namespace zelmo
