/*
 * Scans the staff for an exact e-mail; the pointer holds until the vector changes.
 */
#include "seed_people.h"

namespace zelmo::seed {

const StaffMember* SeedPeople::byEmail(const QString& email) const {
    for (const StaffMember& member : staff) {
        if (member.email == email) {
            return &member;
        }
    }
    return nullptr;
}

}  // namespace zelmo::seed
