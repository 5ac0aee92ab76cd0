/*
 * Reads a client row from JSON and answers what a cell or the row's title shows. fromMap splits
 * the cell values in two: the fixed system keys go to values, the rest stays in extraData, and
 * cell() later picks the side by the column's isSystem flag. Values are kept as JSON there, so
 * their type survives until something needs text.
 */
#include "features/client_sheet/domain/zelmo_row.h"

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"
#include "features/client_sheet/domain/sheet_value.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("zelmo_clients");

// A missing embedded object and one without a name both give none.
std::optional<QString> embeddedName(const RowReader& row, const char* embed) {
    const auto profile = row.object(embed);
    return profile ? profile->text("full_name") : std::nullopt;
}

// A system value as stored: only scalars and null belong in a sheet cell.
Json systemValue(const RowReader& row, const char* key) {
    // Searches the raw JSON instead of using a typed reader, since the same key may hold a text, a
    // number or a boolean.
    const auto it = row.json().find(key);
    if (it == row.json().end()) {
        return nullptr;
    }
    if (it->is_object() || it->is_array()) {
        throw RowTypeError(kTable + QLatin1Char('.') + QLatin1String(key), QStringLiteral("a text, number or boolean"));
    }
    return *it;
}

// A name part as shown: a text trimmed, a number by its digits, a missing value as empty.
QString namePart(const Json& values, const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? QString() : SheetValue::text(*it).value_or(QString()).trimmed();
}

}  // namespace

ZelmoRow ZelmoRow::fromMap(const Json& row) {
    const RowReader reader(row, kTable);
    ZelmoRow result;
    result.id = reader.requiredText("id");
    result.dayId = reader.requiredText("day_id");
    for (const char* key : kSystemKeys) {
        result.values[key] = systemValue(reader, key);
    }
    // systemValue lets a number through for "agent_id"; reading it as text refuses one.
    // "contact_id" is checked the same way and not kept.
    reader.text("agent_id");
    reader.text("contact_id");
    if (const auto extra = reader.object("extra_data")) {
        result.extraData = extra->json();
    }
    result.agentName = embeddedName(reader, "agent");
    result.primaryE164 = reader.text("primary_number_e164");
    result.secondaryE164 = reader.text("secondary_number_e164");
    result.rowColor = reader.text("row_color").value_or(QStringLiteral("white"));
    if (const auto highlights = reader.object("cell_highlights")) {
        for (const auto& [column, key] : highlights->json().items()) {
            // A null entry is no highlight.
            if (const auto text = SheetValue::text(key)) {
                result.cellHighlights[QString::fromStdString(column)] = *text;
            }
        }
    }
    result.isSpacer = reader.boolean("is_spacer").value_or(false);
    result.sortOrder = SheetValue::wholeNumber(reader, "sort_order").value_or(0);
    result.updatedAt = reader.timestamp("updated_at");
    // Taken from the raw JSON, because a parsed local time need not print back to the same
    // characters.
    if (reader.has("updated_at")) {
        result.updatedAtText = SheetValue::text(row.at("updated_at"));
    }
    result.updatedByName = embeddedName(reader, "updated_by");
    if (const auto day = reader.embeddedText("zelmo_days", "day_date")) {
        // The first ten characters are the date: "2026-03-05T00:00:00Z" gives 2026-03-05, with no
        // zone shift. An unreadable date leaves dayDate empty.
        const QDate date = QDate::fromString(day->left(10), Qt::ISODate);
        if (date.isValid()) {
            result.dayDate = date;
        }
    }
    return result;
}

Json ZelmoRow::cell(const ZelmoColumn& column) const {
    // The flag alone decides, so a key present on the other side is not found.
    const Json& source = column.isSystem ? values : extraData;
    const auto it = source.find(column.key.toStdString());
    return it == source.end() ? Json(nullptr) : *it;
}

QString ZelmoRow::displayName() const {
    QStringList parts;
    for (const char* key : {"first_name", "last_name"}) {
        const QString part = namePart(values, key);
        // Blank parts are left out before joining, so a row with just "Ann" shows no stray space.
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    if (!parts.isEmpty()) {
        return parts.join(QLatin1Char(' '));
    }
    return primaryE164.value_or(QStringLiteral("Unnamed row"));
}

}  // namespace zelmo
