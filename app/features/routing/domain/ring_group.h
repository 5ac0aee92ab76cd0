#pragma once

#include "features/routing/domain/ring_group_member.h"
#include "features/routing/domain/ring_strategy.h"

#include "base/json.h"

#include <QString>

#include <vector>

namespace zelmo {

// A named set of users that a number can ring, with its members in priority order.
struct RingGroup {
    static constexpr int kDefaultRingTimeout = 20;

    QString id;
    QString name;
    RingStrategy strategy = RingStrategy::simultaneous;
    int ringTimeout = kDefaultRingTimeout;
    bool isActive = true;
    std::vector<RingGroupMember> members;

    static RingGroup fromMap(const Json& row);

    bool isEmpty() const { return members.empty(); }

    bool operator==(const RingGroup&) const = default;
};

}  // namespace zelmo
