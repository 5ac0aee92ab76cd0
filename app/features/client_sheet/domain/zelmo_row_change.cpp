/*
 * Reads one edit history entry: each key of "changes" becomes a ZelmoFieldChange whose two sides
 * are turned into text, and the editor's name and the time are added from the same row.
 */
#include "features/client_sheet/domain/zelmo_row_change.h"

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"
#include "features/client_sheet/domain/sheet_value.h"

namespace zelmo {
namespace {

// A missing side and a null one both give none: {"from": 5} reads as "5" before and nothing after.
std::optional<QString> side(const Json& change, const char* key) {
    const auto it = change.find(key);
    return it == change.end() ? std::nullopt : SheetValue::text(*it);
}

}  // namespace

ZelmoRowChange ZelmoRowChange::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("zelmo_row_history"));
    ZelmoRowChange entry;
    if (const auto changes = reader.object("changes")) {
        for (const auto& [field, change] : changes->json().items()) {
            ZelmoFieldChange fieldChange{.field = QString::fromStdString(field), .from = {}, .to = {}};
            // A null change passes both branches and is still added, with its field name and two
            // empty sides.
            if (change.is_object()) {
                fieldChange.from = side(change, "from");
                fieldChange.to = side(change, "to");
            } else if (!change.is_null()) {
                throw RowTypeError(QStringLiteral("zelmo_row_history.changes.") + fieldChange.field,
                                   QStringLiteral("an object"));
            }
            entry.changes.push_back(std::move(fieldChange));
        }
    }
    entry.changedByName = reader.embeddedText("changed_by", "full_name");
    entry.createdAt = reader.timestamp("created_at");
    return entry;
}

}  // namespace zelmo
