#include "features/client_sheet/domain/zelmo_day.h"

#include "core/data/row_reader.h"
#include "features/client_sheet/domain/sheet_value.h"

namespace zelmo {
namespace {

// The date and time of day as written, whatever zone the text names: a day is a calendar day, so
// "2026-03-05" stays the 5th in every time zone.
std::optional<QDateTime> wallClock(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return QDateTime(parsed.date(), parsed.time());
}

}  // namespace

ZelmoDay ZelmoDay::fromMap(const Json& row, const Clock& clock) {
    const RowReader reader(row, QStringLiteral("zelmo_days"));
    ZelmoDay day;
    day.id = reader.requiredText("id");
    day.monthId = reader.requiredText("month_id");
    day.date = wallClock(reader.text("day_date").value_or(QString())).value_or(clock.now().toLocalTime());
    day.label = reader.text("day_label").value_or(QString());
    day.sortOrder = SheetValue::wholeNumber(reader, "sort_order").value_or(0);
    return day;
}

ZelmoDay ZelmoDay::withRowCount(int count) const {
    ZelmoDay copy = *this;
    copy.rowCount = count;
    return copy;
}

}  // namespace zelmo
