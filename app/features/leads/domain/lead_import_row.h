#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelmo {

// One mapped sheet row on its way to becoming a lead. Each text is the trimmed cell, or none when the
// column is not mapped or the cell is blank.
struct LeadImportRow {
    // Header → cell of the columns kept with the lead, in column order.
    using ExtraData = std::vector<std::pair<QString, QString>>;

    std::optional<QString> phone;
    std::optional<QString> fullName;
    std::optional<QString> email;
    std::optional<QString> company;
    std::optional<ExtraData> extraData;
    // The phone's E.164 form when the caller has worked it out already (it is costly on 100,000 rows);
    // when none, the import works it out itself.
    std::optional<QString> phoneE164;
    // Where the row stands in the spreadsheet, as the spreadsheet numbers it; when none, the rows are
    // taken to follow one header row with no gaps.
    std::optional<int> sheetRow;

    bool operator==(const LeadImportRow&) const = default;
};

}  // namespace zelmo
