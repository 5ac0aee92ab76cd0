/*
 * Builds one stage-history entry from a row, column by column through a RowReader.
 */
#include "features/booking/domain/booking_status_change.h"

#include "core/data/row_reader.h"

namespace zelmo {

BookingStatusChange BookingStatusChange::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("booking_status_history"));
    BookingStatusChange change;
    change.toStatus = BookingStatus::fromWire(reader.text("to_status"));
    // Tested first because fromWire turns a missing stage into pending, which would make the
    // creating entry look like a move out of pending.
    if (const auto from = reader.text("from_status")) {
        change.fromStatus = BookingStatus::fromWire(from);
    }
    change.changedByName = reader.embeddedText("changed_by", "full_name");
    change.note = reader.text("note");
    change.createdAt = reader.timestamp("created_at");
    return change;
}

}  // namespace zelmo
