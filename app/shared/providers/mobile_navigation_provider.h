#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

namespace zelmo {

// Whether the phone layout's bottom navigation stays hidden on "/sms". The SMS centre raises it while
// a conversation fills a phone-width window, so the conversation's composer has the bottom edge.
class MobileNavigationHiddenNotifier : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
    void set(bool hidden);
};

inline const state::NotifierProvider<MobileNavigationHiddenNotifier> mobileNavigationHiddenProvider{
    "mobileNavigationHidden"};

}  // namespace zelmo
