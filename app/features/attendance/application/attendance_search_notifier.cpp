/*
 * Watches the signed-in user only so that build() runs again and empties the term.
 */
#include "features/attendance/application/attendance_search_notifier.h"

#include "features/auth/application/signed_in_user.h"

namespace zelmo {

QString AttendanceSearchNotifier::build(state::Ref& ref) {
    ref.watch(signedInUserProvider);
    return {};
}

}  // namespace zelmo
