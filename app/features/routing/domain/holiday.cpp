/*
 * Reads a holiday row, whose date may be a plain day or a full moment, and tells when it is over;
 * isDateOnly, set while reading, picks the rule isPast applies.
 */
#include "features/routing/domain/holiday.h"

#include "core/data/row_reader.h"

#include <QDate>

namespace zelmo {
namespace {

constexpr qint64 kDaySeconds = 86'400;
constexpr qsizetype kPlainDateLength = 10;  // yyyy-MM-dd

}  // namespace

Holiday Holiday::fromMap(const Json& row, const QDateTime& now) {
    const RowReader reader(row, QStringLiteral("holidays"));
    Holiday holiday;
    holiday.id = reader.requiredText("id");
    holiday.name = reader.text("name");
    holiday.phoneNumberId = reader.text("phone_number_id");
    holiday.holidayDate = now;
    const QString text = reader.text("holiday_date").value_or(QString());
    // The length alone picks the format: 2025-02-30 has ten characters but is no real day, so it
    // skips the date-time branch and keeps `now`.
    if (text.size() == kPlainDateLength) {
        if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid()) {
            holiday.holidayDate = date.startOfDay();
            holiday.isDateOnly = true;
        }
    } else if (const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs); moment.isValid()) {
        holiday.holidayDate = moment.toLocalTime();
    }
    return holiday;
}

bool Holiday::isPast(const QDateTime& now) const {
    if (isDateOnly) {
        return now >= holidayDate.date().addDays(1).startOfDay();
    }
    // A moment of 4 July 15:00 is not yet past at exactly 5 July 15:00, only after it.
    return holidayDate < now.addSecs(-kDaySeconds);
}

}  // namespace zelmo
