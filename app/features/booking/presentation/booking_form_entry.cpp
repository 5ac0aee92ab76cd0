/*
 * Turns the values typed into the booking form into one JSON row. Local helpers decide how a text
 * is stored: required fields stay strings even when empty, while blank optional ones become null.
 */
#include "features/booking/presentation/booking_form_entry.h"

#include "core/data/json_values.h"
#include "core/utils/text/null_if_blank.h"

#include "base/person_name.h"

namespace zelmo {
namespace {

Json text(const QString& value) { return value.trimmed().toStdString(); }

// Optional fields are stored trimmed, or null when blank.
Json blankOrNull(const QString& value) { return textOrNull(nullIfBlank(value)); }

}  // namespace

Json BookingFormEntry::columns() const {
    const QString years = age.trimmed();
    Json row = Json::object();
    row["category_id"] = categoryId.toStdString();
    row["name"] = PersonName::tidy(name).toStdString();
    // Years are trimmed before the test, so spaces alone count as no age: " 56 " gives the number
    // 56, and "  " gives null.
    row["age"] = years.isEmpty() ? Json(nullptr) : Json(years.toInt());
    row["lt_type"] = blankOrNull(ltType);
    row["country"] = blankOrNull(country);
    row["civil_status"] = textOrNull(civilStatus);
    row["number"] = text(number);
    row["number_note"] = blankOrNull(numberNote);
    row["email"] = text(email);
    row["schedule_date"] = scheduleDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Both parts are padded to two digits and the seconds are fixed, so 9:05 becomes "09:05:00".
    row["schedule_time"] = QStringLiteral("%1:%2:00")
                               .arg(scheduleTime.hour(), 2, 10, QLatin1Char('0'))
                               .arg(scheduleTime.minute(), 2, 10, QLatin1Char('0'))
                               .toStdString();
    row["timezone"] = timezone.toStdString();
    row["leads_source"] = blankOrNull(leadsSource);
    row["dialer"] = blankOrNull(dialer);
    row["remarks"] = blankOrNull(remarks);
    return row;
}

}  // namespace zelmo
