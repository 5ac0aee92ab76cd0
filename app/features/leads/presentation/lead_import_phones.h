#pragma once

#include "core/utils/spreadsheet/sheet_data.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Every row's phone in one column of a loaded sheet, in E.164 form where it is dialable. Worked
// out once per sheet and phone column (on worker threads, as a large sheet takes a while) and then
// read by every redraw and by the import.
struct LeadImportPhones {
    int column = -1;
    // One entry per sheet row; none for a blank or undialable cell, or an unmapped column.
    std::vector<std::optional<QString>> e164;
    qsizetype usable = 0;

    qsizetype unusable() const { return qsizetype(e164.size()) - usable; }

    // Checks every row, spread over worker threads.
    static QCoro::Task<std::shared_ptr<const LeadImportPhones>> check(std::shared_ptr<const SheetData> sheet, int column);
    // The E.164 form of one phone cell, or none when it is blank or not dialable.
    static std::optional<QString> ofCell(const QStringList& row, int column);
};

}  // namespace zelmo
