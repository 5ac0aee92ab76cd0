#pragma once

#include "shared/providers/value_notifier.h"

#include "state/notifier_provider.h"

#include <QString>

#include <optional>

namespace zelmo {

// The run shown in the payroll page's detail, by id; none shows the newest run. Never reset, so the
// choice outlives leaving the page for the rest of the run of the application.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedRunProvider;

}  // namespace zelmo
