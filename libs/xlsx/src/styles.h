#pragma once

#include "number_format.h"

#include <QString>

#include <vector>

namespace zelmo::xlsx {

class ZipPackage;

// The number-format kind of every cell format (the "s" index of a cell) in the styles part.
class Styles {
public:
    static Styles read(ZipPackage& package, const QString& part);

    // Kind of the cell format at `index`; an unknown index reads as a plain number.
    NumberFormat::Kind kindOf(qsizetype index) const;

private:
    std::vector<NumberFormat::Kind> m_kinds;
};

}  // namespace zelmo::xlsx
