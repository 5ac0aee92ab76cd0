#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

namespace zelmo {

// Whether the inline sidebar shows icons only. Kept in memory for the life of the application, never
// in the preferences: every start opens with the sidebar expanded.
class SidebarCollapsedNotifier : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
    void toggle();
};

inline const state::NotifierProvider<SidebarCollapsedNotifier> sidebarCollapsedProvider{"sidebarCollapsed"};

}  // namespace zelmo
