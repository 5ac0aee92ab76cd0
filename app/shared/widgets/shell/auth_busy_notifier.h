#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>

namespace zelmo {

// The text of an authentication step that must not be interrupted (signing out, for one); while it
// is set the busy overlay covers the whole window.
class AuthBusyNotifier : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(state::Ref& ref) override;
    void set(std::optional<QString> text);
};

inline const state::NotifierProvider<AuthBusyNotifier> authBusyProvider{"authBusy"};

}  // namespace zelmo
