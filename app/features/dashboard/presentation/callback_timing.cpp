/*
 * Words a callback's time relative to the clock, in steps that grow coarser the further ahead it
 * lies.
 */
#include "features/dashboard/presentation/callback_timing.h"

#include "core/utils/formatters/fmt.h"

#include "base/clock.h"

#include <algorithm>

namespace zelmo {
namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

}  // namespace

bool CallbackTiming::isOverdue(const QDateTime& scheduledFor, const Clock& clock) {
    return scheduledFor < clock.now();
}

QString CallbackTiming::text(const QDateTime& scheduledFor, const Clock& clock) {
    if (isOverdue(scheduledFor, clock)) {
        return QStringLiteral("Was due ") + Fmt::relative(scheduledFor, clock);
    }
    // Not negative, as overdue times have returned above. A callback due exactly now gives 0 and
    // reads "Due in 1m"; 61 seconds read "Due in 2m".
    const qint64 secs = clock.now().msecsTo(scheduledFor) / 1000;
    if (secs < kHour) {
        // Minutes round up, so a callback a few seconds ahead reads "Due in 1m" rather than zero.
        return QStringLiteral("Due in %1m").arg(std::max<qint64>(1, (secs + kMinute - 1) / kMinute));
    }
    // Hours and days round down, unlike minutes: 90 minutes ahead reads "Due in 1h".
    if (secs < kDay) {
        return QStringLiteral("Due in %1h").arg(secs / kHour);
    }
    if (secs < 7 * kDay) {
        return QStringLiteral("Due in %1d").arg(secs / kDay);
    }
    return QStringLiteral("Due ") + Fmt::date(scheduledFor);
}

}  // namespace zelmo
