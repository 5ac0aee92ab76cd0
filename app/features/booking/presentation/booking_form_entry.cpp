#include "features/booking/presentation/booking_form_entry.h"

namespace zelmo {
namespace {

Json text(const QString& value) { return value.trimmed().toStdString(); }

Json textOrNull(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

}  // namespace

Json BookingFormEntry::columns() const {
    const QString years = age.trimmed();
    Json row = Json::object();
    row["category_id"] = categoryId.toStdString();
    row["name"] = text(name);
    row["age"] = years.isEmpty() ? Json(nullptr) : Json(years.toInt());
    row["lt_type"] = textOrNull(ltType);
    row["country"] = textOrNull(country);
    row["civil_status"] = civilStatus ? Json(civilStatus->toStdString()) : Json(nullptr);
    row["number"] = text(number);
    row["number_note"] = textOrNull(numberNote);
    row["email"] = text(email);
    row["schedule_date"] = scheduleDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    row["schedule_time"] = QStringLiteral("%1:%2:00")
                               .arg(scheduleTime.hour(), 2, 10, QLatin1Char('0'))
                               .arg(scheduleTime.minute(), 2, 10, QLatin1Char('0'))
                               .toStdString();
    row["timezone"] = timezone.toStdString();
    row["leads_source"] = textOrNull(leadsSource);
    row["dialer"] = textOrNull(dialer);
    row["remarks"] = textOrNull(remarks);
    return row;
}

}  // namespace zelmo
