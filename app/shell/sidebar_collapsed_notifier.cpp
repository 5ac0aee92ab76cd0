/*
 * Starts the flag at false; each toggle sets its opposite.
 */
#include "shell/sidebar_collapsed_notifier.h"

namespace zelmo {

bool SidebarCollapsedNotifier::build(state::Ref&) { return false; }

void SidebarCollapsedNotifier::toggle() { setState(!state()); }

}  // namespace zelmo
