#pragma once

#include "base/clock.h"
#include "state/notifier.h"

#include <QDateTime>
#include <utility>

namespace zelmo {

// First and last business day (both included, at local start of day) of the personal history: from
// the first of the current month to today on the company's clock at first, and again once that clock
// has arrived from the backend; the view replaces it with the range the user picks.
using AttendanceRange = std::pair<QDateTime, QDateTime>;

class MyAttendanceRangeNotifier : public state::Notifier<AttendanceRange> {
public:
    AttendanceRange build(state::Ref& ref) override;
    void set(const AttendanceRange& range) { setState(range); }
};

}  // namespace zelmo
