/*
 * Holds one flag that starts out false and is set outright or flipped.
 */
#include "features/softphone/application/dialpad_open_notifier.h"

namespace zelmo {

bool DialpadOpenNotifier::build(state::Ref&) { return false; }

void DialpadOpenNotifier::set(bool open) { setState(open); }

void DialpadOpenNotifier::toggle() { setState(!state()); }

}  // namespace zelmo
