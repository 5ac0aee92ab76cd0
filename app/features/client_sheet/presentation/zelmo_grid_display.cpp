/*
 * Turns a cell's JSON value into the text the sheet shows, by column type. The model uses
 * _display() for ordinary columns and phoneNumber() for phone columns, whose empty result the
 * delegate draws as blank.
 */
#include "features/client_sheet/presentation/zelmo_grid_display.h"

#include "core/data/backend_timestamp.h"
#include "core/utils/formatters/fmt.h"
#include "features/client_sheet/domain/sheet_value.h"

namespace zelmo {

namespace {

QString textOf(const Json& value) { return SheetValue::text(value).value_or(QString()); }

}  // namespace

bool ZelmoGridDisplay::_isBlank(const Json& value) { return textOf(value).trimmed().isEmpty(); }

QString ZelmoGridDisplay::_display(const Json& value, const ZelmoColumn& column, const ZelmoRow& row) {
    // Tested before the type, so an agent cell without a value shows "--" even if the row has an
    // agent name.
    if (_isBlank(value)) {
        return QString::fromLatin1(kBlank);
    }
    const QString text = textOf(value);
    switch (column.type) {
    case ZelmoColumnType::agent:
        return row.agentName.value_or(QString::fromLatin1(kBlank));
    case ZelmoColumnType::date:
        if (const auto date = BackendTimestamp::parseAsWritten(text)) {
            return Fmt::numericDate(date->date());
        }
        return text;
    case ZelmoColumnType::time:
        // Drops the seconds: "14:30:00" becomes "14:30".
        return text.left(5);
    default:
        return text;
    }
}

QString ZelmoGridDisplay::phoneNumber(const ZelmoRow& row, const ZelmoColumn& column) {
    const std::optional<QString>& e164 =
        column.key == QLatin1String("primary_number") ? row.primaryE164 : row.secondaryE164;
    return e164.value_or(textOf(row.cell(column)));
}

}  // namespace zelmo
