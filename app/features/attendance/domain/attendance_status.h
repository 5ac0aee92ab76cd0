#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class AttendanceStatusValue { active, completed, autoClosed };
inline constexpr std::array<WireEntry, 3> kAttendanceStatusEntries = {{
    {"active", "Active", Tone::Success, "play_circle"},
    {"completed", "Completed", Tone::Info, "check_circle"},
    {"auto_closed", "Auto-Closed", Tone::Warning, "schedule"},
}};
}  // namespace detail

// Where an attendance session stands: open, closed by its owner (or a supervisor), or closed by the
// backend's job after being left open too long.
class AttendanceStatus : public WireEnum<detail::AttendanceStatusValue, detail::kAttendanceStatusEntries> {
public:
    using enum detail::AttendanceStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    // Anything unknown, and no status at all, reads as completed.
    static AttendanceStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(completed); }
};

}  // namespace zelmo
