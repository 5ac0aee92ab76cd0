#pragma once

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// Why the far end ended a call.
struct CallTerminationReason {
    std::optional<QString> cause;
    std::optional<int> causeCode;
    std::optional<int> sipCode;
    std::optional<QString> sipReason;

    QString toString() const;
    bool operator==(const CallTerminationReason&) const = default;
};

}  // namespace zelmo::ringlane
