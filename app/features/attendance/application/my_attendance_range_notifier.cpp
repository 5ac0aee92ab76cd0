#include "features/attendance/application/my_attendance_range_notifier.h"

#include "shared/providers/app_clock_provider.h"

namespace zelmo {

AttendanceRange MyAttendanceRangeNotifier::build(state::Ref& ref) {
    const QDate today = ref.read(appClockProvider)->now().toLocalTime().date();
    return {QDate(today.year(), today.month(), 1).startOfDay(), today.startOfDay()};
}

}  // namespace zelmo
