#pragma once

#include "qt_printers.h"
#include "xlsx/workbook.h"

#include <QString>

#include <ostream>
#include <vector>

namespace zelmo::xlsx::testing {

// Every row of a sheet with its row number, for comparing whole sheets in one assertion.
struct SheetRow {
    qint64 index;
    SheetReader::Row cells;
    bool operator==(const SheetRow&) const = default;
};

std::vector<SheetRow> readSheet(Workbook& workbook, const QString& name);

void PrintTo(const Cell& cell, std::ostream* out);
void PrintTo(const SheetRow& row, std::ostream* out);

}  // namespace zelmo::xlsx::testing
