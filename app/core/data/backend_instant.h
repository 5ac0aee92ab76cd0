#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo {

// How an instant goes to the backend, in filters and rows: UTC, ISO 8601 with milliseconds.
inline QString backendInstant(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace zelmo
