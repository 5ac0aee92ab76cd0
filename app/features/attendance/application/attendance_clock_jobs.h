#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/auth/application/session_job.h"

#include <optional>

namespace zelmo {

// The signed-in user's own clock: each press writes, then every attendance list loads again.

// Opens an attendance session; gives it as stored.
class AttendanceTimeIn final : public SessionJobOf<std::optional<AttendanceRecord>> {
public:
    AttendanceTimeIn(state::ProviderContainer& container, ActionReporter reporter);

private:
    QCoro::Task<std::optional<AttendanceRecord>> run() override;
};

// Closes the open attendance session; false when none was open.
class AttendanceTimeOut final : public SessionJobOf<bool> {
public:
    AttendanceTimeOut(state::ProviderContainer& container, ActionReporter reporter);

private:
    QCoro::Task<bool> run() override;
};

}  // namespace zelmo
