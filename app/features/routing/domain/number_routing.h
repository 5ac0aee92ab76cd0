#pragma once

#include "features/routing/domain/business_hours.h"
#include "features/routing/domain/routing_type.h"

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The routing of one voice number: where its calls go during business hours and after them, how
// long they ring, and its opening hours per weekday (sorted Sunday first).
struct NumberRouting {
    static constexpr int kDefaultRingTimeout = 20;

    QString id;
    QString phoneNumber;
    std::optional<QString> callerIdName;
    std::optional<QString> assignedUserId;
    std::optional<QString> assignedUserName;
    RoutingType routingType = RoutingType::voicemail;
    std::optional<QString> routingTarget;
    std::optional<QString> forwardNumber;
    int ringTimeout = kDefaultRingTimeout;
    QString timezone = BusinessHours::kDefaultTimezone;
    // None: after hours the calls go where they go during hours.
    std::optional<RoutingType> afterHoursRouting;
    std::optional<QString> afterHoursTarget;
    // The number an after-hours forward goes to; never the daytime one.
    std::optional<QString> afterHoursForwardNumber;
    std::optional<QString> voicemailGreeting;
    std::optional<QString> whisperMessage;
    std::vector<BusinessHours> businessHours;

    static NumberRouting fromMap(const Json& row);

    // Days that are not closed; with none the number counts as always open.
    int openDays() const;

    bool operator==(const NumberRouting&) const = default;
};

}  // namespace zelmo
