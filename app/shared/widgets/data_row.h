#pragma once

#include "shared/widgets/data_cell.h"

#include <QList>
#include <QString>

namespace zelmo {

// One DataTable row: its cells in column order and a key that stays the same across refreshes (the
// record's id), by which a refresh tells changed rows from new and removed ones.
struct DataRow {
    QString key;
    QList<DataCell> cells;

    bool operator==(const DataRow& other) const = default;
};

}  // namespace zelmo
