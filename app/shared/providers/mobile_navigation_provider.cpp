/*
 * Holds a flag that starts false and is replaced through set().
 */
#include "shared/providers/mobile_navigation_provider.h"

namespace zelmo {

bool MobileNavigationHiddenNotifier::build(state::Ref&) { return false; }

void MobileNavigationHiddenNotifier::set(bool hidden) { setState(hidden); }

}  // namespace zelmo
