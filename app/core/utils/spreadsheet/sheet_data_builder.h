#pragma once

#include "core/utils/spreadsheet/sheet_data.h"

namespace zelmo {

// Turns rows of trimmed cells, as a reader produces them, into SheetData in one pass: blank rows
// dropped, the first remaining row taken as the headers, every later row cut or padded to their
// number.
class SheetDataBuilder {
public:
    // Cells the table may hold once padded. A few columns too many in the header row would otherwise
    // let a small file pad itself into gigabytes.
    static constexpr qint64 kMaxCells = 5'000'000;

    // Room for about this many rows, so the row list is not regrown (and copied) while reading.
    void reserve(qsizetype rows);
    // `sheetRow`: where the row stands in the file, counted from 1.
    void addRow(QStringList cells, qint64 sheetRow);
    // Throws AppFailure "That file has no data rows." when every row was blank.
    SheetData build() &&;

private:
    SheetData m_data;
    bool m_hasHeaders = false;
    qint64 m_cellsLeft = kMaxCells;
};

}  // namespace zelmo
