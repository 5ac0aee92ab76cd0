#pragma once

#include "base/json.h"
#include "features/client_sheet/domain/zelmo_column.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace zelmo {

// One row of the client sheet: a row of "zelmo_clients", read with the repository's row select list.
// Either a client or a spacer band between groups of rows.
struct ZelmoRow {
    // The columns every row has, in the order the sheet knows them.
    static constexpr std::array<const char*, 26> kSystemKeys = {
        "note_a",    "note_b",      "date_booked", "site",   "tour_date", "tour_time", "primary_number",
        "secondary_number", "last_name", "first_name", "spouse_cohab", "tf", "sex", "age",
        "score",     "job",         "credit",      "income", "marital",   "zip",       "gift1",
        "email",     "agent_id",    "closer",      "verifier", "status"};

    QString id;
    QString dayId;
    // Every system key, in kSystemKeys order, with the value as sent (text, number, boolean or null).
    Json values = Json::object();
    // The values of the other columns by column key.
    Json extraData = Json::object();
    std::optional<QString> agentName;
    std::optional<QString> primaryE164;
    std::optional<QString> secondaryE164;
    // A key of ZelmoRowColors.
    QString rowColor = QStringLiteral("white");
    // Column key to palette key.
    std::map<QString, QString> cellHighlights;
    bool isSpacer = false;
    int sortOrder = 0;
    std::optional<QDateTime> updatedAt;  // local time
    std::optional<QString> updatedByName;
    // The row's day, when the read embeds it ("zelmo_days"."day_date"): rows found across days show it.
    std::optional<QDate> dayDate;
    // "updated_at" exactly as the backend sent it. Writes that replace a whole object column (extra
    // data, highlights) apply only while the stored row still carries this value.
    std::optional<QString> updatedAtText;

    // Throws RowTypeError without text ids, for a system value that is an object or a list, or for a
    // column of another type than its field's.
    static ZelmoRow fromMap(const Json& row);

    // The value in `column`: a system column's from `values` (null for a key the row does not have),
    // any other column's from `extraData` (null when absent).
    Json cell(const ZelmoColumn& column) const;
    // The trimmed first and last names joined by a space; else the primary E.164 number; else "Unnamed row".
    QString displayName() const;

    bool operator==(const ZelmoRow&) const = default;
};

}  // namespace zelmo
