#pragma once

#include "xlsx/cell.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo::xlsx {

class SharedStrings;
class Styles;
class XmlPartReader;
class ZipPackage;

// One worksheet's rows, read one row at a time straight from the inflating part. Each row is a list
// of cells by column: std::nullopt where the sheet has no cell. Rows the sheet leaves out are skipped
// (rowIndex() tells where a row stands). The reader must not outlive the Workbook it came from.
class SheetReader {
public:
    using Row = std::vector<std::optional<Cell>>;

    ~SheetReader();
    SheetReader(SheetReader&&) noexcept;
    SheetReader& operator=(SheetReader&&) = delete;

    // Moves to the next row; false after the last. Throws FormatError, LimitError or
    // UnsafeContentError on a bad sheet.
    bool next();
    const Row& row() const { return m_row; }
    // Zero-based row number of the current row.
    qint64 rowIndex() const { return m_rowIndex; }

private:
    friend class Workbook;
    // `part` is empty for a sheet without cells (a chart sheet).
    SheetReader(ZipPackage& package, const QString& part, const SharedStrings& strings, const Styles& styles,
                bool system1904);

    void readRow();
    void readCell(qint64 column);
    Cell numberCell(QStringView text, qsizetype style) const;
    Cell isoDateCell(QStringView text) const;

    std::unique_ptr<XmlPartReader> m_xml;
    const SharedStrings* m_strings;
    const Styles* m_styles;
    bool m_system1904;
    qint64 m_maxRows;
    qint64 m_maxColumns;
    qint64 m_cellsLeft;
    Row m_row;
    qint64 m_rowIndex = -1;
    QString m_text;  // reused for every cell's value text
};

}  // namespace zelmo::xlsx
