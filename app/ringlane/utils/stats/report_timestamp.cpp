#include "ringlane/utils/stats/report_timestamp.h"

namespace zelmo::ringlane {

QString reportTimestamp(const QDateTime& time) {
    // Qt keeps milliseconds only, so the microsecond digits, written only when not zero, never are.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace zelmo::ringlane
