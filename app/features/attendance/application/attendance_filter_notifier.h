#pragma once

#include "features/attendance/domain/attendance_filter.h"
#include "features/attendance/domain/attendance_rules.h"

#include "base/clock.h"
#include "state/notifier.h"

namespace zelmo {

// The supervisors' list filter: the last seven business days ending today on the company's clock at
// first, and again after reset() (so after midnight the window has moved on), for another user or a
// new role, and once the company's clock has arrived from the backend.
class AttendanceFilterNotifier : public state::Notifier<AttendanceFilter> {
public:
    AttendanceFilter build(state::Ref& ref) override;

    void setRange(const QDateTime& from, const QDateTime& to);
    // None clears the choice.
    void setUser(const std::optional<QString>& userId);
    void setAgentType(const std::optional<AgentType>& type);
    void setStatus(const std::optional<AttendanceStatus>& status);
    void reset();

private:
    AttendanceFilter fresh() const;

    Clock* m_clock = nullptr;
    AttendanceRules m_rules;
};

}  // namespace zelmo
