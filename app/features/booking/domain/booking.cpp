/*
 * Builds a Booking from one backend row and formats its appointment for display. fromMap reads
 * columns through a single RowReader, insisting on the id, category and agent and giving several
 * absent columns a fallback. The appointment's day and time of day stay in separate fields;
 * scheduleLabel joins them with the zone as stored, converting nothing.
 */
#include "features/booking/domain/booking.h"

#include "core/data/backend_timestamp.h"
#include "core/data/row_reader.h"
#include "core/utils/formatters/fmt.h"
#include "features/booking/domain/booking_category.h"

namespace zelmo {
Booking Booking::fromMap(const Json& row, const Clock& clock) {
    const RowReader reader(row, QStringLiteral("bookings"));
    Booking booking;
    booking.id = reader.requiredText("id");
    booking.reference = reader.text("reference").value_or(QString());
    booking.categoryId = reader.requiredText("category_id");
    // Read for their type only: a row holding something else there is not a booking row.
    reader.text("contact_id");
    reader.text("lead_id");

    const auto category = reader.object("booking_categories");
    booking.categoryName = category ? category->text("name") : std::nullopt;
    // Runs without an embedded category too: parseColor turns none into the default colour.
    booking.categoryColor = BookingCategory::parseColor(category ? category->text("color") : std::nullopt);
    booking.agentId = reader.requiredText("agent_id");
    booking.agentName = reader.embeddedText("agent", "full_name");
    booking.name = reader.text("name").value_or(QString());
    booking.age = reader.truncated("age");
    booking.ltType = reader.text("lt_type");
    booking.country = reader.text("country");
    booking.civilStatus = reader.text("civil_status");
    booking.number = reader.text("number").value_or(QString());
    booking.numberE164 = reader.text("number_e164");
    booking.numberNote = reader.text("number_note");
    booking.email = reader.text("email").value_or(QString());
    const auto scheduleDate = reader.text("schedule_date");
    // An absent date and an unparsable one both end as none here, so the next statement gives
    // either the clock's local now.
    const auto scheduled = scheduleDate ? BackendTimestamp::parseAsWritten(*scheduleDate) : std::nullopt;
    booking.scheduleDate = scheduled.value_or(clock.now().toLocalTime());
    // The fallback already has the five characters that scheduleLabel keeps.
    booking.scheduleTime = reader.text("schedule_time").value_or(QStringLiteral("00:00"));
    booking.timezone = reader.text("timezone").value_or(QStringLiteral("PST"));
    booking.leadsSource = reader.text("leads_source");
    booking.dialer = reader.text("dialer");
    booking.remarks = reader.text("remarks");
    booking.bookingStatus = BookingStatus::fromWire(reader.text("booking_status"));
    booking.emailStatus = DeliveryStatus::fromWire(reader.text("email_status"));
    booking.smsStatus = DeliveryStatus::fromWire(reader.text("sms_status"));
    booking.submittedAt = reader.timestamp("submitted_at");
    booking.confirmedByName = reader.embeddedText("confirmed_by", "full_name");
    booking.confirmedAt = reader.timestamp("confirmed_at");
    booking.rejectionReason = reader.text("rejection_reason");
    booking.returnNote = reader.text("return_note");
    booking.editRequested = reader.boolean("edit_requested").value_or(false);
    return booking;
}

QString Booking::scheduleLabel() const {
    const QDate day = scheduleDate.date();
    // "14:30:00" is cut to "14:30", while "9:30" has only four characters and stays whole.
    const QString time = scheduleTime.size() > 4 ? scheduleTime.left(5) : scheduleTime;
    // Passing all three to one arg call substitutes them in a single pass, so a "%1" inside the
    // stored time or zone stays literal.
    return QStringLiteral("%1 %2 %3").arg(Fmt::numericDate(day), time, timezone);
}

}  // namespace zelmo
