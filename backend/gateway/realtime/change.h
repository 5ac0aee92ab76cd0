#pragma once

#include "rest/catalog_types.h"

#include <base/json.h>

#include <QByteArray>
#include <QString>

#include <string>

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

    // The "data" of a postgres_changes push as JSON text, the same for every subscriber, so that it is
    // written once however many sockets receive it. `columns` is columnsJson(info). Records go out as
    // the database wrote them; a delete carries only the key columns of the old row, as the hosted
    // service sends it, and so does an update with `oldKeyOnly` (for a subscriber who may not read the
    // old values).
    std::string message(const TableInfo& info, const std::string& columns, bool oldKeyOnly = false) const;

    // The push's "columns" of a table as JSON text: [{"name", "type"}, ...].
    static std::string columnsJson(const TableInfo& info);
};

}  // namespace zelmo::gateway
