/*
 * Starts with no text; each set() replaces the state, and nullopt clears it.
 */
#include "shared/widgets/shell/auth_busy_notifier.h"

namespace zelmo {

std::optional<QString> AuthBusyNotifier::build(state::Ref&) { return std::nullopt; }

void AuthBusyNotifier::set(std::optional<QString> text) { setState(std::move(text)); }

}  // namespace zelmo
