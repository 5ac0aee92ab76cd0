#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo::ringlane {

// ISO 8601 in UTC with milliseconds, e.g. "2025-01-01T12:00:05.000Z", as the call reports write it.
QString reportTimestamp(const QDateTime& time);

}  // namespace zelmo::ringlane
