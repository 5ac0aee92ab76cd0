#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

namespace zelmo {

// Whether the floating dial pad takes the dock's place. The dock's "Dialer" flips it; the dial pad
// lowers it when closed or after a successful dial.
class DialpadOpenNotifier : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
    void set(bool open);
    void toggle();
};

inline const state::NotifierProvider<DialpadOpenNotifier> dialpadOpenProvider{"dialpadOpen"};

}  // namespace zelmo
