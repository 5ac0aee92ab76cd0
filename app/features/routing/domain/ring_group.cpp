/*
 * Builds a ring group from its row and the member rows embedded in it, then orders the members by
 * priority.
 */
#include "features/routing/domain/ring_group.h"

#include "core/data/row_reader.h"

#include <algorithm>

namespace zelmo {

RingGroup RingGroup::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("ring_groups"));
    RingGroup group;
    group.id = reader.requiredText("id");
    group.name = reader.text("name").value_or(QString());
    group.strategy = RingStrategy::fromWire(reader.text("strategy"));
    group.ringTimeout = reader.truncated<int>("ring_timeout").value_or(kDefaultRingTimeout);
    // A group without the flag counts as active.
    group.isActive = reader.boolean("is_active").value_or(true);
    for (const RowReader& member : reader.objects("ring_group_members")) {
        group.members.push_back(RingGroupMember::fromMap(member.json()));
    }
    // Priorities 2, 1, 1 become 1, 1, 2, and the two equal members keep the order the row gave
    // them.
    std::stable_sort(group.members.begin(), group.members.end(),
                     [](const RingGroupMember& a, const RingGroupMember& b) { return a.priority < b.priority; });
    return group;
}

}  // namespace zelmo
