#pragma once

#include "features/attendance/domain/attendance_status.h"
#include "features/auth/domain/agent_type.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

namespace zelmo {

// What the supervisors' list shows: business days from `from` to `to` (both included), optionally
// one person, one agent type and one status.
struct AttendanceFilter {
    QDateTime from;
    QDateTime to;
    std::optional<QString> userId;
    std::optional<AgentType> agentType;
    std::optional<AttendanceStatus> status;

    struct Changes {
        std::optional<QDateTime> from = std::nullopt;
        std::optional<QDateTime> to = std::nullopt;
        std::optional<QString> userId = std::nullopt;
        std::optional<AgentType> agentType = std::nullopt;
        std::optional<AttendanceStatus> status = std::nullopt;
        bool clearUser = false;
        bool clearAgentType = false;
        bool clearStatus = false;
    };
    // A field takes the given value or keeps its own; only its clear flag empties it (and wins over a
    // value given with it).
    AttendanceFilter copyWith(const Changes& changes) const;

    // Seven calendar days ending on `today`, each at its start of day.
    static AttendanceFilter initial(const QDate& today);

    bool operator==(const AttendanceFilter&) const = default;
};

std::size_t qHash(const AttendanceFilter& filter, std::size_t seed = 0) noexcept;

}  // namespace zelmo
