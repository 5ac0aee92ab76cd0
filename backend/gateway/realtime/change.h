#pragma once

#include "rest/catalog_types.h"

#include <base/json.h>

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// One committed row change read from the change log. Records are JSON texts; `oldRecord` holds what
// the table's replica identity keeps (the key, or the whole old row), which filters on deletes test.
struct Change {
    QString schema;
    QString table;
    QString type;  // INSERT, UPDATE, DELETE
    QByteArray record;
    QByteArray oldRecord;
    QString commitTimestamp;

    // The "data" of a postgres_changes push, the same for every subscriber. A delete carries only the
    // key columns of the old row, as the hosted service sends it.
    Json message(const TableInfo& info) const;
};

}  // namespace zelmo::gateway
