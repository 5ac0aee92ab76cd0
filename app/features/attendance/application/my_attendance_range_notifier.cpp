/*
 * Derives the range from the business day: at 02:00 on 1 May, with days starting at 06:00, it runs
 * from 1 to 30 April.
 */
#include "features/attendance/application/my_attendance_range_notifier.h"

#include "features/attendance/application/attendance_providers.h"
#include "shared/providers/app_clock_provider.h"

namespace zelmo {

AttendanceRange MyAttendanceRangeNotifier::build(state::Ref& ref) {
    const QDate today = ref.watch(attendanceClockProvider).businessDay(ref.read(appClockProvider)->now());
    return {QDate(today.year(), today.month(), 1).startOfDay(), today.startOfDay()};
}

}  // namespace zelmo
