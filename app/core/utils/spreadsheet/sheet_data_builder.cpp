/*
 * Gathers rows one at a time into a table, charging each non-blank one, headers included, to a
 * single cell budget before storing it. The first such row fixes the width for the rest, and build
 * moves the table out, so it comes last.
 */
#include "core/utils/spreadsheet/sheet_data_builder.h"

#include "core/errors/app_failure.h"

#include <algorithm>
#include <stdexcept>

namespace zelmo {

void SheetDataBuilder::reserve(qsizetype rows) {
    m_data.rows.reserve(rows);
    m_data.rowNumbers.reserve(rows);
}

void SheetDataBuilder::addRow(QStringList cells, qint64 sheetRow) {
    if (std::all_of(cells.cbegin(), cells.cend(), [](const QString& cell) { return cell.isEmpty(); })) {
        return;
    }
    // Charged by padded width, not by the cells given: under 10 headers, a row of 2 cells uses up
    // 10.
    const qsizetype width = m_hasHeaders ? m_data.headers.size() : cells.size();
    m_cellsLeft -= width;
    if (m_cellsLeft < 0) {
        throw std::length_error("the table has more cells than allowed");
    }
    if (!m_hasHeaders) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells[i].isEmpty()) {
                cells[i] = QStringLiteral("Column %1").arg(i + 1);
            }
        }
        m_data.headers = std::move(cells);
        m_hasHeaders = true;
        return;
    }
    cells.resize(width);
    m_data.rows.append(std::move(cells));
    m_data.rowNumbers.append(sheetRow);
}

SheetData SheetDataBuilder::build() && {
    if (!m_hasHeaders) {
        throw AppFailure(QStringLiteral("That file has no data rows."));
    }
    return std::move(m_data);
}

}  // namespace zelmo
