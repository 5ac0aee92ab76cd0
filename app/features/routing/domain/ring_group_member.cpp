/*
 * Reads one ring group member together with the name from its embedded profile, if there is one.
 */
#include "features/routing/domain/ring_group_member.h"

#include "core/data/row_reader.h"

namespace zelmo {

RingGroupMember RingGroupMember::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("ring_group_members"));
    RingGroupMember member;
    member.id = reader.requiredText("id");
    member.userId = reader.requiredText("user_id");
    member.priority = reader.truncated<int>("priority").value_or(1);
    // The result is dropped, as with presence and extension below: RingGroupMember has no field
    // for them.
    reader.text("ring_group_id");
    if (const std::optional<RowReader> profile = reader.object("profiles")) {
        member.fullName = profile->text("full_name");
        profile->text("presence");
        profile->text("extension");
    }
    return member;
}

}  // namespace zelmo
