#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// One committed row change read from the change log. Records are JSON texts.
struct Change {
    QString schema;
    QString table;
    QString type;  // INSERT, UPDATE, DELETE
    QByteArray record;
    QByteArray oldRecord;
    QString commitTimestamp;
};

}  // namespace zelmo::gateway
