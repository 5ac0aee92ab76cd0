#pragma once

#include <QString>

#include <vector>

namespace zelmo::xlsx {

class ZipPackage;

// The workbook's shared string table. Cells refer to its items by index and the reader hands out
// implicitly shared copies, so a repeated string costs no allocation per cell.
class SharedStrings {
public:
    static SharedStrings read(ZipPackage& package, const QString& part);

    // Null when the index is outside the table.
    const QString* at(qsizetype index) const;

private:
    std::vector<QString> m_items;
};

}  // namespace zelmo::xlsx
