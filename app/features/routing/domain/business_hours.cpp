/*
 * Builds one weekday's opening hours from a backend row or from defaults, and makes edited copies
 * that leave the original as it was.
 */
#include "features/routing/domain/business_hours.h"

#include "core/data/row_reader.h"


namespace zelmo {

BusinessHours BusinessHours::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("business_hours"));
    BusinessHours hours;
    hours.id = reader.text("id");
    hours.phoneNumberId = reader.requiredText("phone_number_id");
    // A missing weekday reads as 0, which is Sunday.
    hours.dayOfWeek = reader.truncated<int>("day_of_week").value_or(0);
    hours.openTime = reader.text("open_time").value_or(kDefaultOpen);
    hours.closeTime = reader.text("close_time").value_or(kDefaultClose);
    hours.isClosed = reader.boolean("is_closed").value_or(false);
    hours.timezone = reader.text("timezone").value_or(kDefaultTimezone);
    return hours;
}

BusinessHours BusinessHours::defaultDay(const QString& phoneNumberId, int dayOfWeek) {
    BusinessHours hours;
    hours.phoneNumberId = phoneNumberId;
    hours.dayOfWeek = dayOfWeek;
    // 0 is Sunday and 6 Saturday, so day 3 starts open with the field defaults 09:00:00 to
    // 17:00:00. The id stays empty.
    hours.isClosed = dayOfWeek == 0 || dayOfWeek == 6;
    return hours;
}

BusinessHours BusinessHours::copyWith(std::optional<QString> openTime, std::optional<QString> closeTime,
                                      std::optional<bool> isClosed) const {
    BusinessHours copy = *this;
    // An argument left out keeps the field's value: passing only isClosed = true closes the day
    // but leaves its times for a later reopening.
    copy.openTime = openTime.value_or(this->openTime);
    copy.closeTime = closeTime.value_or(this->closeTime);
    copy.isClosed = isClosed.value_or(this->isClosed);
    return copy;
}

}  // namespace zelmo
